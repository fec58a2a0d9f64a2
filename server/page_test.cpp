#include "server/page.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "batch/fields.h"
#include "batch/formats.h"

namespace vorlix {
namespace {

// The page's choices are the tables': every format an option, the one named first and chosen,
// and the one that takes no fields marked so.
TEST(PageTest, TheFormsChoicesComeFromTheTables) {
  const std::string page = pageFrom("<select>\n  @FORMAT_OPTIONS:csv@\n</select>");
  EXPECT_TRUE(page.starts_with("<select>\n  <option value=\"csv\">csv</option>\n  <option"))
      << page;
  for (const FormatInfo& info : formats) {
    const std::string option = "<option value=\"" + std::string(info.name) + "\"" +
                               (info.takesFields ? "" : " data-no-fields") + ">" +
                               std::string(info.name) + "</option>";
    EXPECT_NE(page.find(option), std::string::npos) << info.name;
  }
  EXPECT_EQ(pageFrom("@SEX_OPTIONS@"),
            "<option value=\"male\">male</option>\n<option value=\"female\">female</option>");
  EXPECT_EQ(pageFrom("[@FIELD_NAMES@]"), "[" + fieldNames() + "]");
  const std::string sets = pageFrom("@DATA_OPTIONS@");
  EXPECT_TRUE(sets.starts_with("<option value=\"classic\">classic: ")) << sets;
  EXPECT_NE(sets.find("\n<option value=\"us\">us: US public records"), std::string::npos) << sets;
  EXPECT_EQ(pageFrom("@LARGEST_SEED@ @LARGEST_ORDINAL@"),
            "18446744073709551615 9223372036854775807");
  EXPECT_THROW(pageFrom("@NO_SUCH_MARKER@"), std::logic_error);
  EXPECT_THROW(pageFrom("@SEX_OPTIONS:male@"), std::logic_error);
}

// The page the server sends has every marker filled: the template as it is built in has none
// left once filled, and the formats are there.
TEST(PageTest, ThePageAsServedHasNoMarkerLeft) {
  const std::string_view page = pageHtml();
  EXPECT_EQ(page.find("@FORMAT_OPTIONS"), std::string_view::npos);
  EXPECT_EQ(page.find("@SEX_OPTIONS@"), std::string_view::npos);
  EXPECT_NE(page.find("<option value=\"json-array\">json-array</option>"), std::string_view::npos);
  EXPECT_NE(page.find("const largestSeed = 18446744073709551615n;"), std::string_view::npos);
}

}  // namespace
}  // namespace vorlix
