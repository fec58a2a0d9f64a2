#include "tools/docs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vorlix::docs {
namespace {

struct RoffCase {
  std::string_view markup;
  std::string_view paragraphBreak;
  std::string_view roff;
};

TEST(DocsTest, MarkupBecomesRoff) {
  const RoffCase cases[] = {
      {"", "", ""},
      {"plain words", "", "plain words\n"},
      // Fonts.
      {"**--count=5** and _count_", "", "\\fB\\-\\-count=5\\fR and \\fIcount\\fR\n"},
      {"_count_ is a number", "", "\\fIcount\\fR is a number\n"},
      {"the _k_-th record", "", "the \\fIk\\fR\\-th record\n"},
      {"**--shard=**_k_**/**_n_", "", "\\fB\\-\\-shard=\\fR\\fIk\\fR\\fB/\\fR\\fIn\\fR\n"},
      {"_first_name_ in italic", "", "\\fIfirst_name\\fR in italic\n"},
      // Underscores that start and end no italic.
      {"first_name, sqlite_ and **_**", "", "first_name, sqlite_ and \\fB_\\fR\n"},
      {"19_YY_ stays", "", "19_YY_ stays\n"},
      {"a * b", "", "a * b\n"},
      // Characters that roff gives a meaning to, or prints otherwise.
      {"a \\ and \\. and \\\\", "", "a \\(rs and \\(rs. and \\(rs\\(rs\n"},
      {"2^63-1, ~ and `x`", "", "2\\(ha63\\-1, \\(ti and \\(gax\\(ga\n"},
      {"as in \"**332 Lincoln Rd.**\".", "", "as in \\(lq\\fB332 Lincoln Rd.\\fR\\(rq.\n"},
      {"(\"x\") and [\"y\"]", "", "(\\(lqx\\(rq) and [\\(lqy\\(rq]\n"},
      {"\"**vorlix: seed** _seed_\"", "", "\\(lq\\fBvorlix: seed\\fR \\fIseed\\fR\\(rq\n"},
      {"the identity's ordinal", "", "the identity's ordinal\n"},
      // A line that roff would take for a request.
      {".profile", "", "\\&.profile\n"},
      {"'quoted", "", "\\&'quoted\n"},
      {"**.x** is bold", "", "\\fB.x\\fR is bold\n"},
      {"a line\n. and one after", "", "a line\n\\&. and one after\n"},
      // Lines and paragraphs.
      {"  two\n   lines  ", "", "two\nlines\n"},
      {"\n\none\n\n", "", "one\n"},
      {"one\n\n  \ntwo\nthree\n\nfour", ".IP", "one\n.IP\ntwo\nthree\n.IP\nfour\n"},
  };
  for (const RoffCase& c : cases) {
    EXPECT_EQ(roffOf(c.markup, c.paragraphBreak), c.roff) << c.markup;
  }
}

TEST(DocsTest, MarkupThatCannotBeReadIsRefused) {
  const RoffCase cases[] = {
      {"**left open", ".IP", ""},
      {"_left open", ".IP", ""},
      {"**bold\nover two lines**", ".IP", ""},
      {"**bold with _italic_ inside**", ".IP", ""},
      {"_italic with **bold** inside_", ".IP", ""},
      {"caf\xc3\xa9", ".IP", ""},
      {"a\ttab", ".IP", ""},
      {"a\rcarriage return", ".IP", ""},
      {"two\n\nparagraphs where one fits", "", ""},
  };
  for (const RoffCase& c : cases) {
    EXPECT_THROW(roffOf(c.markup, c.paragraphBreak), DocsError) << c.markup;
  }
}

struct HeadingCase {
  OptionSpec option;
  std::string_view valueName;
  std::string_view heading;
  std::string_view roff;
};

OptionSpec option(std::string_view name, char letter, std::string_view valueName) {
  return OptionSpec{name, letter,
                    valueName.empty() ? OptionSpec::Argument::none : OptionSpec::Argument::required,
                    valueName};
}

TEST(DocsTest, OptionHeadingsNameTheValueInLowerCase) {
  const HeadingCase cases[] = {
      {option("count", 'n', "N"), "count", "**-n** _count_, **--count=**_count_",
       "\\fB\\-n\\fR \\fIcount\\fR, \\fB\\-\\-count=\\fR\\fIcount\\fR\n"},
      {option("format", 'F', "FORMAT"), "format", "**-F** _format_, **--format=**_format_",
       "\\fB\\-F\\fR \\fIformat\\fR, \\fB\\-\\-format=\\fR\\fIformat\\fR\n"},
      {option("fields", 0, "LIST"), "list", "**--fields=**_list_",
       "\\fB\\-\\-fields=\\fR\\fIlist\\fR\n"},
      {option("shard", 0, "K/N"), "k/n", "**--shard=**_k_**/**_n_",
       "\\fB\\-\\-shard=\\fR\\fIk\\fR\\fB/\\fR\\fIn\\fR\n"},
      {option("male", 'm', ""), "", "**-m**, **--male**", "\\fB\\-m\\fR, \\fB\\-\\-male\\fR\n"},
      {option("no-header", 0, ""), "", "**--no-header**", "\\fB\\-\\-no\\-header\\fR\n"},
  };
  for (const HeadingCase& c : cases) {
    EXPECT_EQ(manualValueName(c.option), c.valueName) << c.option.name;
    EXPECT_EQ(optionHeading(c.option), c.heading) << c.option.name;
    EXPECT_EQ(roffOf(optionHeading(c.option), ""), c.roff) << c.option.name;
  }
}

struct SpellingCase {
  std::vector<std::string_view> names;
  std::string_view name;
  std::vector<std::string> spellings;
};

// What getopt_long takes: a whole name, or a beginning of one name alone; a beginning that is
// another option's whole name is that option.
TEST(DocsTest, LongOptionsAreSpelledByEveryBeginningThatNamesThemAlone) {
  const std::vector<std::string_view> options = {"count", "female",  "format",  "fields",
                                                 "first", "verbose", "version", "help"};
  const SpellingCase cases[] = {
      {options, "count", {"--c", "--co", "--cou", "--coun", "--count"}},
      {options, "format", {"--fo", "--for", "--form", "--forma", "--format"}},
      {options, "female", {"--fe", "--fem", "--fema", "--femal", "--female"}},
      {options, "fields", {"--fie", "--fiel", "--field", "--fields"}},
      {options, "first", {"--fir", "--firs", "--first"}},
      {options, "verbose", {"--verb", "--verbo", "--verbos", "--verbose"}},
      {options, "help", {"--h", "--he", "--hel", "--help"}},
      {{"no", "north", "not"}, "no", {"--no"}},
      {{"no", "north", "not"}, "north", {"--nor", "--nort", "--north"}},
      {{"no", "north", "not"}, "not", {"--not"}},
      {{"only"}, "only", {"--o", "--on", "--onl", "--only"}},
  };
  for (const SpellingCase& c : cases) {
    EXPECT_EQ(longSpellings(c.name, c.names), c.spellings) << c.name;
  }
}

struct WordsCase {
  std::vector<std::string> words;
  std::string_view separator;
  std::string_view line;
  std::string text;
};

TEST(DocsTest, ShellWordsBreakIntoLinesOfTheScriptsWidth) {
  const std::string a(30, 'a');
  const std::string b(30, 'b');
  const std::string c(30, 'c');
  const std::string d(44, 'd');
  const std::string e(48, 'e');
  const WordsCase cases[] = {
      {{"-n", "--c", "--co"}, " | ", "    ", "-n | --c | --co"},
      {{}, " ", "    for name in ", ""},
      // A pattern on a line of 4 blanks: the third word would end at column 101 with the
      // backslash, so it starts the next line, two further in.
      {{a, b, c}, " | ", "    ", a + " | " + b + " | \\\n      " + c},
      // Inside single quotes a word may end at column 100, and a newline alone breaks the
      // line.
      {{d, e, "f"}, " ", "    x '", d + " " + e + "\n      f"},
      {{d, e + "e", "f"}, " ", "    x '", d + "\n      " + e + "e f"},
  };
  for (const WordsCase& one : cases) {
    EXPECT_EQ(shellWords(one.words, one.separator, one.line), one.text) << one.line;
  }
  for (const std::string_view word : {"two words", "it's", "$x", ""}) {
    EXPECT_THROW(shellWords({"ok", std::string(word)}, " ", ""), DocsError) << word;
  }
}

// A template's text outside its markers, '@' that starts no marker among it, comes out as it
// stands; a marker that no table fills is refused.
TEST(DocsTest, TemplatesKeepTheirTextAndRefuseUnknownMarkers) {
  const std::string page =
      ".SH BUGS\nReport bugs to\n.MT vorlix\\-bugs@example.org\n.ME .\n@ alone, @@, @lower@\n";
  EXPECT_EQ(manualPage(page), page);
  const std::string script =
      "((${#COMPREPLY[@]} == 0)) && set -- \"$@\" @ @: @A:@ @B:b\n# mail@example.org\n";
  EXPECT_EQ(completionScript(script), script);

  EXPECT_THROW(manualPage(".SH FORMATS\n@NO_SUCH_MARKER@\n"), DocsError);
  EXPECT_THROW(manualPage("@FORMATS:csv@\n"), DocsError);
  EXPECT_THROW(completionScript("@NO_SUCH_MARKER@"), DocsError);
  EXPECT_THROW(completionScript("@SPELLINGS:no-such-option@)"), DocsError);
  EXPECT_THROW(completionScript("@FORMATS:csv@"), DocsError);
}

// The package's description: the formats' names in place of the marker, each paragraph's words
// in lines as wide as a package's may be, one empty line between paragraphs.
TEST(DocsTest, ThePackageDescriptionNamesTheFormatsInLinesOfItsWidth) {
  const std::string word(descriptionWidth - 5, 'w');
  const std::string description =
      packageDescription("One   two\nthree.\n\n\n" + word + " ab cd\nin @FORMATS@.\n");
  EXPECT_EQ(description, "One two three.\n\n" + word + " ab\ncd in " + formatNames("and") + ".\n");
  std::size_t from = 0;
  for (std::size_t end; (end = description.find('\n', from)) != std::string::npos; from = end + 1) {
    EXPECT_LE(end - from, descriptionWidth);
  }
  EXPECT_THROW(packageDescription("@FIELDS@"), DocsError);
}

}  // namespace
}  // namespace vorlix::docs
