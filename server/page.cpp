#include "server/page.h"

#include <stdexcept>
#include <string>

#include "base/template_markers.h"
#include "batch/batch_options.h"
#include "batch/fields.h"
#include "batch/formats.h"

namespace vorlix {
namespace {

// `text` as HTML text or an attribute's value in double quotes.
std::string htmlEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// An <option> of a <select> for `value`, after the indentation of `line`.
std::string optionElement(std::string_view line, std::string_view value, std::string_view more) {
  return std::string(line) + "<option value=\"" + htmlEscaped(value) + "\"" + std::string(more) +
         ">" + htmlEscaped(value) + "</option>";
}

// What fills a marker of the page: the choices of its form from the tables, and the largest
// numbers its script takes.
std::string pageMarker(std::string_view name, std::string_view word, std::string_view line) {
  std::string text;
  const auto add = [&](std::string element) {
    // The first <option> follows the marker's own indentation; the others their own.
    text += (text.empty() ? element.substr(line.size()) : "\n" + element);
  };
  if (name == "FORMAT_OPTIONS") {
    // The format `word` names first, chosen.
    for (const bool first : {true, false}) {
      for (const FormatInfo& info : formats) {
        if ((info.name == word) != first) continue;
        add(optionElement(line, info.name, info.takesFields ? "" : " data-no-fields"));
      }
    }
    return text;
  }
  if (!word.empty())
    throw std::logic_error("the page's marker @" + std::string(name) + "@ has a word");
  if (name == "SEX_OPTIONS") {
    for (const std::string_view choice : batchOptionNamed("sex")->choices()) {
      add(optionElement(line, choice, ""));
    }
    return text;
  }
  if (name == "DATA_OPTIONS") {
    for (const DataSetInfo& info : dataSets) {
      add(std::string(line) + "<option value=\"" + htmlEscaped(info.name) + "\">" +
          htmlEscaped(info.name) + ": " + htmlEscaped(info.description) + "</option>");
    }
    return text;
  }
  if (name == "FIELD_NAMES") return htmlEscaped(fieldNames());
  if (name == "LARGEST_SEED") return std::to_string(largestSeed);
  if (name == "LARGEST_ORDINAL") return std::to_string(largestCount);
  throw std::logic_error("the page has an unknown marker @" + std::string(name) + "@");
}

}  // namespace

std::string pageFrom(std::string_view pageTemplate) {
  return fillMarkers(pageTemplate, pageMarker);
}

std::string_view pageHtml() {
  static const std::string page = pageFrom(pageTemplate());
  return page;
}

}  // namespace vorlix
