# Writes OUTPUT, a C++ file that defines vorlix::pageTemplate() as the bytes of INPUT, so that the
# page is part of the program. The bytes go into a raw string literal, whose delimiter the page
# must not hold.
file(READ "${INPUT}" page)
set(delimiter "vorlix_page")
string(FIND "${page}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end, )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Made from server/page.html by server/embed_page.cmake; do not edit.\n"
  "#include \"server/page.h\"\n\n"
  "namespace vorlix {\n\n"
  "std::string_view pageTemplate() {\n"
  "  static constexpr std::string_view page = R\"${delimiter}(${page})${delimiter}\";\n"
  "  return page;\n"
  "}\n\n"
  "}  // namespace vorlix\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
