/*
 * Checks the type language of the bridge contract and then the contract that is compiled in. A
 * small set of declared types is built by hand, type texts are parsed, and JSON values are held
 * against them, with the wording of the errors compared too. The last test starts a real engine in
 * a temporary folder and compares the methods it registers with those the contract describes.
 */
#include "engine/bridge/BridgeContract.hpp"
#include "engine/bridge/Engine.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace varlune::bridge {
namespace {

// Each field is given as name, whether it may be missing, and type. Script extends Synced and so
// inherits the required "id" and the optional "remoteAt". The closing "unknown" of Preferences is
// the type of fields it does not name, which is why it accepts extra ones where Script refuses
// them.
ContractTypes declaredTypes() {
  ContractTypes types;
  const auto parsed = [](const char* text) { return parseType(text).value(); };
  types.addInterface("Synced", {}, {{"id", false, parsed("string")}, {"remoteAt", true, parsed("number")}}, {}, {});
  types.addInterface("Script", {}, {{"title", false, parsed("string")}, {"content", true, parsed("string")}},
                     {parsed("Synced")}, {});
  types.addInterface("Preferences", {}, {{"userId", false, parsed("string")}}, {}, parsed("unknown"));
  types.addAlias("State", {}, parsed("'online' | 'offline' | 'unknown'"));
  // The parameter has a default, so "Outcome" can be written without an argument as well as with
  // one.
  types.addAlias("Outcome", {"T = Record<never, never>"},
                 parsed("({ success: true } & T) | { success: false; error: string }"));
  types.addExternal("TitlePage");
  return types;
}

TEST(ContractTypesTest, HoldsValuesToTheirDeclaredTypes) {
  const ContractTypes types = declaredTypes();
  EXPECT_TRUE(types.complete());
  struct Case {
    const char* type;
    const char* value;
    const char* error;  // empty: the value is of the type
  };
  // Optional means that a field may be absent, not that it may be null. In the Partial case, Omit
  // takes "id" and "remoteAt" away, Partial makes "title" and "content" optional, and the
  // intersection demands "id" again, so {"id": "s1"} alone is enough.
  const Case cases[] = {
      {"Script", R"({"id": "s1", "title": "Pilot"})", ""},
      {"Script", R"({"id": "s1", "title": "Pilot", "remoteAt": 3, "content": "{}"})", ""},
      {"Script", R"({"id": "s1"})", "missing field 'title'"},
      {"Script", R"({"id": "s1", "title": "Pilot", "titel": "x"})", "unexpected field 'titel'"},
      {"Script", R"({"id": "s1", "title": 4})", "field 'title': expected a string, got 4"},
      {"Script", R"({"id": "s1", "title": "Pilot", "content": null})",
       "field 'content': expected a string, got null"},
      {"Omit<Script, 'content' | 'remoteAt'>", R"({"id": "s1", "title": "Pilot", "content": "{}"})",
       "unexpected field 'content'"},
      {"Partial<Omit<Script, keyof Synced>> & { id: string }", R"({"id": "s1"})", ""},
      {"Script[] | null", "null", ""},
      {"Array<Script>", R"([{"id": "s1", "title": "a"}, {"id": "s2"}])", "[1]: missing field 'title'"},
      {"Preferences", R"({"userId": "u", "anything": [1]})", ""},
      {"Record<string, number>", R"({"a": 1, "b": "2"})", "field 'b': expected a number, got \"2\""},
      {"Exclude<State, 'unknown'>", R"("online")", ""},
      {"Exclude<State, 'unknown'>", R"("unknown")", "\"unknown\" is excluded"},
      {"Outcome<{ user: string }>", R"({"success": true, "user": "u"})", ""},
      {"Outcome", R"({"success": false, "error": "no"})", ""},
      {"1 | 2 | 3", "2", ""},
      {"TitlePage | null", R"({"title": "Pilot"})", ""},
  };
  for (const auto& c : cases) {
    auto type = parseType(c.type);
    // Asserted, not expected, because type.value() is read right after.
    ASSERT_TRUE(type) << c.type << ": " << type.error();
    Status checked = types.check(type.value(), Json::parse(c.value));
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(checked) << c.type << " " << c.value << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked) << c.type << " " << c.value;
      // The expected text only has to occur somewhere in the error, so a case may name just the
      // part that matters.
      EXPECT_NE(checked.error().find(c.error), std::string::npos) << checked.error();
    }
  }
}

// The four texts each break off early: an open brace, a union without its last member, an open
// bracket and an open quote. A name nobody declared is different: "Missing[]" parses, and only
// complete() reports it, together with the alias that uses it.
TEST(ContractTypesTest, RefusesTypesItCannotRead) {
  for (const char* text : {"{ id: string", "string |", "Array<string", "'open"}) {
    EXPECT_FALSE(parseType(text)) << text;
  }
  ContractTypes types;
  types.addAlias("Broken", {}, parseType("Missing[]").value());
  EXPECT_EQ(types.complete().error(), "Broken: unknown type 'Missing'");
}

// The contract compiled in is whole, and the engine registers exactly the methods it describes.
TEST(BridgeContractTest, TheEngineRegistersEveryDescribedMethodAndNoOther) {
  const BridgeContract& contract = bridgeContract();
  // A floor, not the exact count: it keeps an almost empty contract from passing the comparison
  // below.
  EXPECT_GT(contract.methods().size(), 50u);
  EXPECT_TRUE(contract.events().count("scripts.saved"));
  const auto folder = std::filesystem::temp_directory_path() / "varlune-contract-test";
  std::filesystem::remove_all(folder);
  {
    Engine engine(folder);
    std::vector<std::string> described;
    for (const auto& [name, method] : contract.methods()) described.push_back(name);
    // Compares two vectors, so the names must agree in order as well as in content.
    EXPECT_EQ(engine.methodNames(), described);
  }
  // Runs after the inner block has destroyed the engine, so its data folder is no longer in use.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace varlune::bridge
