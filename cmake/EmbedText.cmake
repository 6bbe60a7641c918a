# Writes a C++ source that returns a text file's contents from a function, so a program carries the file with it.
# Run as a script: cmake -DINPUT=... -DOUTPUT=... -DNAMESPACE=... -DFUNCTION=... -DHEADER=... -P EmbedText.cmake
file(READ "${INPUT}" text)
set(source "// Generated from ${INPUT} by cmake/EmbedText.cmake. Do not edit.
#include \"${HEADER}\"

namespace ${NAMESPACE} {

std::string_view ${FUNCTION}() {
  static constexpr char text[] = R\"varlune_text(${text})varlune_text\";
  return {text, sizeof(text) - 1};
}

}  // namespace ${NAMESPACE}
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
