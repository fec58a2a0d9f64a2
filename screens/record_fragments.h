#pragma once

// What the CSV and JSON lines of a drawn identity are made of, prepared for every list entry
// when the program is built: the entry with the separators and keys around it, in a block of
// fixed size, so that a line is put together from a few whole-block copies and the digits of
// its numbers. Only for identities whose texts are list entries (their IdentityDraws); the
// general writers of record_formats.h give the same bytes for any identity, which the tests
// hold them to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "generator/city_parts.h"
#include "generator/lookup_lists.h"
#include "generator/record_generator.h"
#include "screens/number_texts.h"

namespace vorlix::record_fragments {

/// Text in a block of N bytes; the bytes after `size` are blanks that a copy may carry along
/// and the next copy overwrites.
template <std::size_t N>
struct Fragment {
  std::array<char, N> bytes{};
  std::size_t size = 0;

  constexpr Fragment& operator+=(std::string_view text) {
    for (const char c : text) bytes[size++] = c;
    return *this;
  }
};

/// Copies the whole block to `to` and moves `to` past the fragment's text alone.
template <std::size_t N>
inline void put(char*& to, const Fragment<N>& fragment) {
  std::memcpy(to, fragment.bytes.data(), N);
  to += fragment.size;
}

inline void put(char*& to, char c) { *to++ = c; }

// The two digits of 0 to 99.
inline constexpr std::array<char, 200> digitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

/// Two digits, with a leading zero below 10. Precondition: 0 <= value <= 99.
inline void putPair(char*& to, int value) {
  std::memcpy(to, &digitPairs[static_cast<std::size_t>(2 * value)], 2);
  to += 2;
}

/// The decimal digits of `value` without leading zeros: all 4 bytes of its block are copied, and
/// the next piece of the line overwrites what follows the digits. Precondition: 0 <= value <=
/// 9999.
inline void putDigits(char*& to, int value) {
  const NumberText& text = numberTexts[static_cast<std::size_t>(value)];
  std::memcpy(to, text.bytes.data() + 1, 4);
  to += text.size - 2;
}

template <std::size_t N, typename Make>
constexpr auto table(int rows, Make make) {
  std::array<Fragment<N>, 100> fragments{};
  for (int k = 1; k <= rows; ++k) fragments[static_cast<std::size_t>(k - 1)] = make(k);
  return fragments;
}

template <std::size_t N, typename List>
constexpr auto entriesWith(const List& list, std::string_view before, std::string_view after) {
  return table<N>(list.rows(), [&](int k) {
    Fragment<N> fragment;
    std::string_view entry = list.at(k);
    if (entry.starts_with(' ')) entry.remove_prefix(1);  // a card number's leading blank
    fragment += before;
    fragment += entry;
    fragment += after;
    return fragment;
  });
}

// The longest line of either format is well under this.
inline constexpr std::size_t lineCapacity = 512;

namespace csv {
// The first names of both lists, indexed by sexIndex.
inline constexpr std::array firstNames{entriesWith<16>(MaleFirstNameList, "", ","),
                                       entriesWith<16>(FemaleFirstNameList, "", ",")};
inline constexpr auto surnames = entriesWith<16>(SurnameList, "", ",");
inline constexpr std::array<Fragment<8>, 2> sexes = [] {
  std::array<Fragment<8>, 2> fragments{};
  fragments[0] += "male,";
  fragments[1] += "female,";
  return fragments;
}();
inline constexpr auto streets = entriesWith<24>(StreetList, " ", ",");
// City, state, zip and the area code that starts the phone.
inline constexpr auto cities = table<48>(CityList.rows(), [](int row) {
  Fragment<48> fragment;
  const CityParts& parts = cityPartsOf(row);
  fragment += parts.city;
  fragment += ",";
  fragment += parts.state;
  fragment += ",";
  fragment += parts.zip;
  fragment += ",";
  fragment += CityList.at(row).areaCode;
  fragment += " ";
  return fragment;
});
inline constexpr auto cards = entriesWith<24>(CardNumberList, "", "\n");
}  // namespace csv

namespace json {
inline constexpr std::array firstNames{
    entriesWith<48>(MaleFirstNameList, "{\"first_name\":\"", "\",\"last_name\":\""),
    entriesWith<48>(FemaleFirstNameList, "{\"first_name\":\"", "\",\"last_name\":\"")};
inline constexpr auto surnames = entriesWith<24>(SurnameList, "", "\",\"sex\":\"");
inline constexpr std::array<Fragment<24>, 2> sexes = [] {
  std::array<Fragment<24>, 2> fragments{};
  fragments[0] += "male\",\"street\":\"";
  fragments[1] += "female\",\"street\":\"";
  return fragments;
}();
inline constexpr auto streets = entriesWith<32>(StreetList, " ", "\",\"city\":\"");
inline constexpr auto cities = table<80>(CityList.rows(), [](int row) {
  Fragment<80> fragment;
  const CityParts& parts = cityPartsOf(row);
  fragment += parts.city;
  fragment += "\",\"state\":\"";
  fragment += parts.state;
  fragment += "\",\"zip\":\"";
  fragment += parts.zip;
  fragment += "\",\"phone\":\"";
  fragment += CityList.at(row).areaCode;
  fragment += " ";
  return fragment;
});
inline constexpr Fragment<24> birthDate = [] {
  Fragment<24> fragment;
  fragment += "\",\"birth_date\":\"19";
  return fragment;
}();
inline constexpr auto cards = entriesWith<48>(CardNumberList, "\",\"card_number\":\"", "\"}\n");
}  // namespace json

inline std::size_t at(int position) { return static_cast<std::size_t>(position - 1); }

/// 0 for male, 1 for female: the index of the sex's first names and name. An index rather than
/// a choice, since an unsexed batch draws the sex at random and a branch on it would be
/// mispredicted half the time.
inline std::size_t sexIndex(FirstNameList sex) {
  static_assert(static_cast<int>(FirstNameList::male) == 0 &&
                static_cast<int>(FirstNameList::female) == 1);
  return static_cast<std::size_t>(sex);
}

/// The CSV line of the identity that `r` stands for, written at `to`; returns its end.
inline char* csvLine(char* to, const IdentityDraws& r) {
  const Identity::Positions& p = r.positions;
  put(to, csv::firstNames[sexIndex(r.sex)][at(p.firstName)]);
  put(to, csv::surnames[at(p.surname)]);
  put(to, csv::sexes[sexIndex(r.sex)]);
  putDigits(to, r.houseNumber);
  put(to, csv::streets[at(p.street)]);
  put(to, csv::cities[at(p.cityRow)]);
  putDigits(to, r.exchange);
  put(to, '-');
  putDigits(to, r.lineNumber);
  put(to, ',');
  putPair(to, 19);
  putPair(to, r.birthYear);
  put(to, '-');
  putPair(to, r.birthMonth);
  put(to, '-');
  putPair(to, r.birthDay);
  put(to, ',');
  put(to, csv::cards[at(p.card)]);
  return to;
}

/// The JSON line of the identity that `r` stands for, written at `to`; returns its end.
inline char* jsonLine(char* to, const IdentityDraws& r) {
  const Identity::Positions& p = r.positions;
  put(to, json::firstNames[sexIndex(r.sex)][at(p.firstName)]);
  put(to, json::surnames[at(p.surname)]);
  put(to, json::sexes[sexIndex(r.sex)]);
  putDigits(to, r.houseNumber);
  put(to, json::streets[at(p.street)]);
  put(to, json::cities[at(p.cityRow)]);
  putDigits(to, r.exchange);
  put(to, '-');
  putDigits(to, r.lineNumber);
  put(to, json::birthDate);
  putPair(to, r.birthYear);
  put(to, '-');
  putPair(to, r.birthMonth);
  put(to, '-');
  putPair(to, r.birthDay);
  put(to, json::cards[at(p.card)]);
  return to;
}

}  // namespace vorlix::record_fragments
