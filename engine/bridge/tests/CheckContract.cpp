// Every engine in these tests holds its answers and events to the bridge contract: a method whose answer differs
// from its description fails the test that calls it.
#include <cstdlib>

namespace {

const bool kCheckingContract = [] { return setenv("VARLUNE_CHECK_BRIDGE_CONTRACT", "1", 1) == 0; }();

}  // namespace
