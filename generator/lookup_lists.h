#pragma once

// The constant lists that a record's text fields are taken from.
//
// Every list is read by position counted from 1. A text that stands at several
// positions is an entry at each of them on purpose: it is drawn that much more
// often (three "Smith" rows make "Smith" three times as likely as "Fry"). The
// order and the repeats are part of the data, so never sort or de-duplicate a
// list.

#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>

namespace vorlix {

/// A fixed list of `Rows` entries, looked up by position counted from 1.
template <typename Entry, int Rows>
class LookupList {
 public:
  static_assert(Rows > 0, "a lookup list has at least one entry");

  /// Takes exactly `Rows` entries: a list literal with one entry too many or
  /// too few does not compile.
  // clang-format 14 cannot lay out a requires clause.
  // clang-format off
  template <std::size_t N>
    requires(N == static_cast<std::size_t>(Rows))
  constexpr explicit LookupList(const Entry (&entries)[N])
      : entries_(std::to_array(entries)) {}
  // clang-format on

  /// The number of entries.
  static constexpr int rows() { return Rows; }

  /// Entry `k`, counted from 1. Precondition: 1 <= k <= rows().
  constexpr const Entry& at(int k) const {
    assert(k >= 1 && k <= Rows);
    return entries_[static_cast<std::size_t>(k - 1)];
  }

 private:
  std::array<Entry, Rows> entries_;
};

/// One row of `CityList`: a city line ("Seattle, WA 98109") and the telephone
/// area code of that city ("(206)"), always taken together.
struct CityRow {
  std::string_view cityLine;
  std::string_view areaCode;
};

// clang-format off
inline constexpr LookupList<std::string_view, 100> SurnameList{{
    "Harris", "Morgan", "Gates", "Williamson", "Williams",  // 1-5
    "Clemons", "Dalton", "Smith", "Smith", "Brown",  // 6-10
    "Cooper", "Allen", "Michaels", "Cunningham", "Sattler",  // 11-15
    "Seymour", "Taylor", "Tucker", "Walker", "Richards",  // 16-20
    "Richardson", "Warren", "Clark", "Erickson", "Duncan",  // 21-25
    "Fields", "Finnely", "Wayne", "Leonard", "Elliott",  // 26-30
    "Franklin", "Gray", "Hancock", "Hopkins", "Jacobs",  // 31-35
    "Kellogg", "Larson", "McDaniels", "Miller", "Morris",  // 36-40
    "Novak", "Oswald", "Petersen", "Herman", "Henry",  // 41-45
    "Barnes", "Sanders", "Gordon", "Ross", "Steinbach",  // 46-50
    "Hall", "Ferguson", "Fraser", "Hoffman", "White",  // 51-55
    "Browning", "Coleman", "Kramer", "Schaefer", "Hayes",  // 56-60
    "Robinson", "Witt", "Fleming", "Hamilton", "Hendrix",  // 61-65
    "Owen", "Burton", "Robertson", "Smith", "Patterson",  // 66-70
    "Philips", "Thomas", "Reynolds", "Quinn", "Rice",  // 71-75
    "Healy", "Hess", "Landers", "Bauer", "Madison",  // 76-80
    "Olson", "Lyons", "Lane", "Lang", "Holmes",  // 81-85
    "Hackett", "Fry", "Goodman", "Graham", "Durham",  // 86-90
    "Collins", "Owens", "Parker", "Reynolds", "Poole",  // 91-95
    "Powell", "Clinton", "Hill", "Hirsch", "Nielsen",  // 96-100
}};
// clang-format on

// clang-format off
inline constexpr LookupList<std::string_view, 100> MaleFirstNameList{{
    "Bill", "William", "Bob", "Robert", "Jim",  // 1-5
    "James", "George", "Sam", "Samuel", "Billy",  // 6-10
    "Walter", "Donald", "Michael", "Vance", "Jerry",  // 11-15
    "Gerald", "Harold", "Larry", "Dick", "Richard",  // 16-20
    "Rich", "Chris", "Dave", "Ben", "Kevin",  // 21-25
    "John", "Cliff", "Wayne", "Leonard", "Elliott",  // 26-30
    "Rick", "Stan", "Fred", "Steve", "Dale",  // 31-35
    "David", "Joe", "Roger", "Tim", "Ron",  // 36-40
    "Tony", "Anthony", "Martin", "Herman", "Henry",  // 41-45
    "Pat", "Patrick", "Gordon", "Rod", "Arthur",  // 46-50
    "Doug", "Albert", "Bruce", "Dan", "Jason",  // 51-55
    "Lou", "Chuck", "Charles", "Kenneth", "Ken",  // 56-60
    "Philip", "Eric", "Ralph", "Paul", "Tom",  // 61-65
    "Thomas", "Ivan", "Craig", "Jack", "Ed",  // 66-70
    "Edward", "Benjamin", "Ted", "Carl", "Alex",  // 71-75
    "Norman", "Earl", "Ty", "Timothy", "Gene",  // 76-80
    "Harry", "Kirk", "Kevin", "Gary", "DJ",  // 81-85
    "JR", "Dennis", "Vic", "Victor", "Clark",  // 86-90
    "Neil", "Jake", "Jacob", "Roy", "Harvey",  // 91-95
    "Dale", "Mel", "Melvin", "Keith", "Paul",  // 96-100
}};
// clang-format on

// clang-format off
inline constexpr LookupList<std::string_view, 100> FemaleFirstNameList{{
    "Percy", "Linda", "Valery", "Brenda", "Carol",  // 1-5
    "Stephany", "Stephanie", "Samantha", "Lucy", "Amy",  // 6-10
    "Lauren", "Tarryn", "Belinda", "Fran", "Pam",  // 11-15
    "Pat", "Jan", "Marcia", "Cindy", "Gale",  // 16-20
    "Kelley", "Luann", "Marie", "Mary", "Betsy",  // 21-25
    "Debbie", "Kathy", "Connie", "Claudia", "Joni",  // 26-30
    "Sonja", "Tammy", "Beth", "Nancy", "Gail",  // 31-35
    "Emily", "Nellie", "Margaret", "Marilyn", "Tracy",  // 36-40
    "Rosemary", "Joanne", "Donna", "Susan", "Sue",  // 41-45
    "Patty", "Claire", "Laurie", "Dawn", "Hellen",  // 46-50
    "Kaye", "Sybil", "Chris", "Tiffany", "Barbra",  // 51-55
    "Adrian", "Alethea", "Alex", "Alice", "Alicia",  // 56-60
    "Allyson", "Angie", "Barb", "Blaire", "Brandy",  // 61-65
    "Brooke", "Candy", "Carilyn", "Carla", "Carmen",  // 66-70
    "Kate", "Katherine", "Christina", "Dana", "Dory",  // 71-75
    "Ellen", "Erica", "Eve", "Faun", "Franny",  // 76-80
    "Genny", "Jenny", "Gillian", "Guinevere", "Hannah",  // 81-85
    "Holly", "Shannon", "Jessie", "Kim", "Kimberly",  // 86-90
    "Leann", "Lisa", "Stacy", "Vanessa", "Vicky",  // 91-95
    "Whitney", "Mellisa", "Melody", "Martha", "Megan",  // 96-100
}};
// clang-format on

// clang-format off
inline constexpr LookupList<std::string_view, 50> StreetList{{
    "First St.", "Second St.", "Third St.", "Fourth St.", "Fifth St.",  // 1-5
    "Sixth St.", "Seventh St.", "Eighth St.", "Ninth St.", "Oak St.",  // 6-10
    "Maple St.", "Larch St.", "Spruce St.", "Pine St.", "Main St.",  // 11-15
    "Peach Ln.", "Ocean Dr.", "Sunnyside Dr.", "Tenth St.", "Elm St.",  // 16-20
    "105th St.", "Ridgeway Ln.", "Park Way", "Mountainview Dr.",  // 21-24
    "Meyers St.", "Central Ave.", "First Ave.", "Second Ave.",  // 25-28
    "Third Ave.", "Fourth Ave.", "Fifth Ave.", "Sixth Ave.",  // 29-32
    "Seventh Ave.", "Eighth Ave.", "Ninth Ave.", "Tenth Ave.",  // 33-36
    "Earl Ave.", "Sunrise Rd.", "Sunset Blvd.", "Willow Rd.",  // 37-40
    "Lincoln Rd.", "Lincoln St.", "Park Terr.", "Pleasant View Dr.",  // 41-44
    "Lake Dr.", "West 5th St.", "West 1st St.", "East 1st St.",  // 45-48
    "North 6th St.", "South 52nd St.",  // 49-50
}};
// clang-format on

// clang-format off
inline constexpr LookupList<CityRow, 49> CityList{{
    {"Seattle, WA 98109", "(206)"},  // 1
    {"Missoula, MT 59807", "(406)"},  // 2
    {"Bellingham, WA 98225", "(206)"},  // 3
    {"Tucson, AZ 85741", "(520)"},  // 4
    {"Marysville, CA 95901", "(916)"},  // 5
    {"Arcadia, CA 91007", "(818)"},  // 6
    {"Wichita, KS 67208", "(316)"},  // 7
    {"Buckingham, WV 26201", "(304)"},  // 8
    {"Lakewood, CO 80227", "(303)"},  // 9
    {"Mililani, HI 96789", "(808)"},  // 10
    {"Beaverton, OR 97005", "(503)"},  // 11
    {"Sun City West, AZ 85375", "(602)"},  // 12
    {"Heber, UT 84032", "(801)"},  // 13
    {"Captain Cook, HI 96704", "(808)"},  // 14
    {"Redmond, WA 98052", "(206)"},  // 15
    {"Camarillo, CA 93010", "(805)"},  // 16
    {"Kewaskum, WI 53040", "(414)"},  // 17
    {"Clinton, IA 52736", "(319)"},  // 18
    {"St. Cloud, MN 56372", "(612)"},  // 19
    {"Van Nuys, CA 91401", "(818)"},  // 20
    {"Portland, OR 97206", "(503)"},  // 21
    {"Albany, NY 12206", "(518)"},  // 22
    {"Moscow, ID 83843", "(208)"},  // 23
    {"San Francisco, CA 94107", "(415)"},  // 24
    {"San Diego, CA 92121", "(619)"},  // 25
    {"New York, NY 10001", "(212)"},  // 26
    {"Chicago, IL 60614", "(773)"},  // 27
    {"New Orleans, LA 70175", "(504)"},  // 28
    {"Detroit, MI 48312", "(313)"},  // 29
    {"Atlanta, GA 30309", "(404)"},  // 30
    {"Pheonix, AZ 85032", "(602)"},  // 31
    {"Oklahoma City, OK 73115", "(405)"},  // 32
    {"Little Rock, AR 72212", "(501)"},  // 33
    {"Bloomington, IN 47408", "(812)"},  // 34
    {"Ackron, OH 44240", "(216)"},  // 35
    {"Charlotte, NC 28210", "(704)"},  // 36
    {"Des Moines, IA 50310", "(515)"},  // 37
    {"Portland, ME 04101", "(207)"},  // 38
    {"Nashville, TN 37214", "(615)"},  // 39
    {"Boston, MA 01581", "(617)"},  // 40
    {"Santa Clara, CA 95056", "(408)"},  // 41
    {"Miami, FL 33174", "(305)"},  // 42
    {"New Gloucester, ME 04260", "(207)"},  // 43
    {"Las Vegas, NV 89108", "(702)"},  // 44
    {"Irving, TX 75039", "(972)"},  // 45
    {"Bowling Green, KY 42104", "(502)"},  // 46
    {"Imperial, PA 15126", "(412)"},  // 47
    {"Kansas City, MO 64150", "(816)"},  // 48
    {"Stowe, VT 05672", "(802)"},  // 49
}};
// clang-format on

// Card numbers that can never belong to a real account. Every entry fails the
// Luhn check digit test, which every issued card number passes, and all share
// the first group "0044": a leading 0 is ISO/IEC 7812 major industry
// identifier 0, which is assigned to no card network, so no issuer numbers
// cards there. Each entry starts with a blank, which separates it from its
// label on the record screen.
// clang-format off
inline constexpr LookupList<std::string_view, 100> CardNumberList{{
    " 0044 3487 4399 1753", " 0044 8940 0528 0200",  // 1-2
    " 0044 6414 6316 1122", " 0044 3786 0412 8209",  // 3-4
    " 0044 8015 9175 9094", " 0044 2778 2462 2172",  // 5-6
    " 0044 0172 7795 3986", " 0044 7410 9077 5847",  // 7-8
    " 0044 4944 5449 2913", " 0044 7488 2417 3401",  // 9-10
    " 0044 5744 2843 5522", " 0044 5032 2879 0498",  // 11-12
    " 0044 5180 8845 2160", " 0044 0093 8668 5058",  // 13-14
    " 0044 5299 1249 1666", " 0044 4866 1424 4478",  // 15-16
    " 0044 0753 4348 6789", " 0044 6558 3831 7577",  // 17-18
    " 0044 3825 9898 6457", " 0044 0166 7732 6766",  // 19-20
    " 0044 6588 6418 9127", " 0044 6399 8977 5544",  // 21-22
    " 0044 4590 8351 9733", " 0044 1883 6832 2687",  // 23-24
    " 0044 7568 7612 1986", " 0044 3989 0346 2953",  // 25-26
    " 0044 8225 3708 2202", " 0044 2469 0103 0882",  // 27-28
    " 0044 6266 8368 8008", " 0044 2456 7390 5124",  // 29-30
    " 0044 6451 1622 0977", " 0044 3026 1285 8724",  // 31-32
    " 0044 2956 8698 5558", " 0044 6545 3952 2249",  // 33-34
    " 0044 7332 1377 1339", " 0044 3250 8839 3465",  // 35-36
    " 0044 0561 0406 6280", " 0044 7377 6776 3817",  // 37-38
    " 0044 2356 9578 9397", " 0044 5049 4995 2929",  // 39-40
    " 0044 6054 8034 6261", " 0044 0582 0223 6863",  // 41-42
    " 0044 4149 2680 7684", " 0044 5023 1737 8905",  // 43-44
    " 0044 8323 4752 5964", " 0044 5189 2979 0765",  // 45-46
    " 0044 5795 6841 9639", " 0044 6550 2377 6975",  // 47-48
    " 0044 7560 1034 1732", " 0044 4787 9019 8321",  // 49-50
    " 0044 0774 0963 9274", " 0044 3242 1241 8749",  // 51-52
    " 0044 3974 4397 3682", " 0044 0184 8580 3376",  // 53-54
    " 0044 6854 9859 6475", " 0044 8995 5181 3811",  // 55-56
    " 0044 5072 0958 5771", " 0044 0796 2849 8454",  // 57-58
    " 0044 7049 2520 2016", " 0044 5083 4156 9236",  // 59-60
    " 0044 6279 2226 8571", " 0044 0640 8287 1763",  // 61-62
    " 0044 9125 0855 6428", " 0044 9096 7375 9019",  // 63-64
    " 0044 9061 0168 1887", " 0044 5619 3902 0248",  // 65-66
    " 0044 3351 5689 6988", " 0044 4853 7052 2327",  // 67-68
    " 0044 1861 9717 7654", " 0044 0263 3199 1505",  // 69-70
    " 0044 9647 2405 5834", " 0044 5046 6511 9994",  // 71-72
    " 0044 6233 6131 4445", " 0044 2548 5267 4418",  // 73-74
    " 0044 6397 4526 3580", " 0044 3578 6244 6709",  // 75-76
    " 0044 4749 2499 7183", " 0044 0024 2973 6872",  // 77-78
    " 0044 3120 1993 6114", " 0044 9514 2181 1314",  // 79-80
    " 0044 5595 0997 3237", " 0044 8738 7787 1345",  // 81-82
    " 0044 9443 1280 8624", " 0044 3625 9945 2418",  // 83-84
    " 0044 9628 1050 9320", " 0044 8678 8208 4451",  // 85-86
    " 0044 5993 2468 2522", " 0044 9409 8492 9215",  // 87-88
    " 0044 5739 4173 7582", " 0044 9576 7988 3098",  // 89-90
    " 0044 2570 0949 5132", " 0044 5497 0110 5468",  // 91-92
    " 0044 0471 6295 1613", " 0044 0282 2616 9079",  // 93-94
    " 0044 9123 4992 7795", " 0044 0060 7926 6657",  // 95-96
    " 0044 2279 0282 6919", " 0044 0905 9746 6162",  // 97-98
    " 0044 7852 4015 5851", " 0044 1558 9878 1032",  // 99-100
}};
// clang-format on

}  // namespace vorlix
