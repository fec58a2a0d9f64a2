// Prints the program's own tables as one JSON object, for the Python checks of batches
// (check_batch.py, check_databases.py), so that they take the fields and the lists from the
// program rather than from a copy of their own:
//
//   {"fields": [{"name": "id", "kind": "integer", "byDefault": false,
//                "sets": ["classic", "us"]}, ...],
//    "defaultFields": {"text": [...], "csv": ["first_name", ...], "sql": ["id", ...], ...},
//    "formats": [{"name": "csv", "mediaType": "text/csv; charset=utf-8",
//                 "mediaTypeTellsHeader": true, "extension": "csv", "takesFields": true,
//                 "hasHeader": true, "takesTable": false, "keyed": false}, ...],
//    "batchOptions": [{"name": "sex", "valueName": "", "choices": ["male", "female"],
//                      "appliesTo": null, "neutralValue": "", "takesOnly": [],
//                      "spellings": [{"name": "male", "letter": "m", "fixedValue": "male"},
//                                    ...]}, ...],
//    "options": [{"name": "count", "letter": "n", "argument": "required", "valueName": "N",
//                 "batchOption": "count"}, ...],
//    "serverParameters": ["download"],
//    "lists": {"SurnameList": ["Harris", ...], ...,
//              "CityList": [{"cityLine": "Seattle, WA 98109", "areaCode": "(206)"}, ...]}}
//
// "kind" is text, integer, decimal or date; "sets" the data sets that have values for the field;
// "defaultFields" holds, for each format, the fields it writes without --fields, in their order
// (defaultFieldsOf); "appliesTo" names the member of a format that says whether the option applies
// to it; "options" are those of the command line, the spellings of the batch options among them, in
// the order --help lists them.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "batch/batch_options.h"
#include "batch/escaping.h"
#include "batch/fields.h"
#include "batch/formats.h"
#include "generator/lookup_lists.h"
#include "server/identities_api.h"

namespace {

std::string quoted(std::string_view text) {
  std::string json(vorlix::escapedSize(vorlix::Quoting::json, text.size()), '\0');
  json.resize(static_cast<std::size_t>(vorlix::escape(vorlix::Quoting::json, json.data(), text) -
                                       json.data()));
  return "\"" + json + "\"";
}

std::string_view kindName(vorlix::FieldKind kind) {
  switch (kind) {
    case vorlix::FieldKind::text:
      return "text";
    case vorlix::FieldKind::integer:
      return "integer";
    case vorlix::FieldKind::decimal:
      return "decimal";
    case vorlix::FieldKind::date:
      return "date";
  }
  return "unknown";
}

// `items` as a JSON array, one a line after `indent`.
std::string arrayOf(const std::vector<std::string>& items, std::string_view indent) {
  std::string json = "[";
  for (std::size_t at = 0; at < items.size(); ++at) {
    json += (at == 0 ? "\n" : ",\n") + std::string(indent) + "  " + items[at];
  }
  return json + "\n" + std::string(indent) + "]";
}

template <typename List>
std::string textsOf(const List& list) {
  std::vector<std::string> items;
  for (int k = 1; k <= list.rows(); ++k) items.push_back(quoted(list.at(k)));
  return arrayOf(items, "    ");
}

std::string boolean(bool value) { return value ? "true" : "false"; }

std::string quotedList(const std::vector<std::string_view>& words) {
  std::string json = "[";
  for (std::size_t at = 0; at < words.size(); ++at)
    json += (at == 0 ? "" : ", ") + quoted(words[at]);
  return json + "]";
}

std::string formatRows() {
  std::vector<std::string> rows;
  for (const vorlix::FormatInfo& info : vorlix::formats) {
    rows.push_back("{\"name\": " + quoted(info.name) +
                   ", \"mediaType\": " + quoted(info.mediaType) +
                   ", \"mediaTypeTellsHeader\": " + boolean(info.mediaTypeTellsHeader) +
                   ", \"extension\": " + quoted(info.extension) + ", \"takesFields\": " +
                   boolean(info.takesFields) + ", \"hasHeader\": " + boolean(info.hasHeader) +
                   ", \"takesTable\": " + boolean(info.takesTable) +
                   ", \"keyed\": " + boolean(info.keyed) + "}");
  }
  return arrayOf(rows, "  ");
}

// The member of FormatInfo that `has` points to, by its name.
std::string memberName(bool vorlix::FormatInfo::*has) {
  if (has == nullptr) return "null";
  if (has == &vorlix::FormatInfo::takesFields) return "\"takesFields\"";
  if (has == &vorlix::FormatInfo::hasHeader) return "\"hasHeader\"";
  if (has == &vorlix::FormatInfo::takesTable) return "\"takesTable\"";
  return "\"keyed\"";
}

std::string batchOptionRows() {
  std::vector<std::string> rows;
  for (const vorlix::BatchOption& option : vorlix::batchOptions()) {
    std::vector<std::string> spellings;
    for (const vorlix::CommandLineSpelling& spelling : option.spellings) {
      spellings.push_back("{\"name\": " + quoted(spelling.name) + ", \"letter\": " +
                          quoted(spelling.letter ? std::string(1, spelling.letter) : "") +
                          ", \"fixedValue\": " + quoted(spelling.fixedValue) + "}");
    }
    rows.push_back("{\"name\": " + quoted(option.name) +
                   ", \"valueName\": " + quoted(option.valueName) + ", \"choices\": " +
                   quotedList(option.choices ? option.choices() : std::vector<std::string_view>{}) +
                   ", \"appliesTo\": " + memberName(option.appliesTo) +
                   ", \"neutralValue\": " + quoted(option.neutralValue) + ", \"takesOnly\": " +
                   quotedList(std::vector<std::string_view>(option.takesOnly.begin(),
                                                            option.takesOnly.end())) +
                   ", \"spellings\": " + arrayOf(spellings, "    ") + "}");
  }
  return arrayOf(rows, "  ");
}

std::string optionRows() {
  std::vector<std::string> rows;
  for (const vorlix::OptionSpec& option : vorlix::commandLineOptions()) {
    const std::string_view argument = option.argument == vorlix::OptionSpec::Argument::none ? "none"
                                      : option.argument == vorlix::OptionSpec::Argument::required
                                          ? "required"
                                          : "optional";
    rows.push_back("{\"name\": " + quoted(option.name) +
                   ", \"letter\": " + quoted(option.letter ? std::string(1, option.letter) : "") +
                   ", \"argument\": " + quoted(argument) +
                   ", \"valueName\": " + quoted(option.valueName) + ", \"batchOption\": " +
                   (option.batchOption ? quoted(option.batchOption->name) : "null") + "}");
  }
  return arrayOf(rows, "  ");
}

std::string serverParameterNames() {
  std::vector<std::string_view> names;
  for (const vorlix::ServerParameter& parameter : vorlix::serverParameters()) {
    names.push_back(parameter.name);
  }
  return quotedList(names);
}

}  // namespace

int main() {
  using namespace vorlix;
  std::vector<std::string> fieldRows;
  for (const Field& field : fields) {
    std::vector<std::string_view> sets;
    for (const DataSetInfo& info : dataSets) {
      if (field.isIn(info.set)) sets.push_back(info.name);
    }
    fieldRows.push_back("{\"name\": " + quoted(field.name) + ", \"kind\": \"" +
                        std::string(kindName(field.kind)) +
                        "\", \"byDefault\": " + (field.byDefault ? "true" : "false") +
                        ", \"sets\": " + quotedList(sets) + "}");
  }
  std::vector<std::string> defaults;
  for (const FormatInfo& info : formats) {
    std::string names;
    for (const std::size_t index : defaultFieldsOf(info.format)) {
      names += (names.empty() ? "" : ", ") + quoted(fields[index].name);
    }
    defaults.push_back(quoted(info.name) + ": [" + names + "]");
  }
  std::vector<std::string> cities;
  for (int k = 1; k <= CityList.rows(); ++k) {
    cities.push_back("{\"cityLine\": " + quoted(CityList.at(k).cityLine) +
                     ", \"areaCode\": " + quoted(CityList.at(k).areaCode) + "}");
  }
  std::string defaultFields = "{";
  for (std::size_t at = 0; at < defaults.size(); ++at) {
    defaultFields += (at == 0 ? "\n    " : ",\n    ") + defaults[at];
  }
  defaultFields += "\n  }";
  std::cout << "{\n  \"fields\": " << arrayOf(fieldRows, "  ")
            << ",\n  \"defaultFields\": " << defaultFields << ",\n  \"formats\": " << formatRows()
            << ",\n  \"batchOptions\": " << batchOptionRows()
            << ",\n  \"options\": " << optionRows()
            << ",\n  \"serverParameters\": " << serverParameterNames() << ",\n  \"lists\": {"
            << "\n    \"SurnameList\": " << textsOf(SurnameList)
            << ",\n    \"MaleFirstNameList\": " << textsOf(MaleFirstNameList)
            << ",\n    \"FemaleFirstNameList\": " << textsOf(FemaleFirstNameList)
            << ",\n    \"StreetList\": " << textsOf(StreetList)
            << ",\n    \"CityList\": " << arrayOf(cities, "    ")
            << ",\n    \"CardNumberList\": " << textsOf(CardNumberList) << "\n  }\n}\n";
  return std::cout.flush() ? 0 : 1;
}
