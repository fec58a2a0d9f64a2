#include "base/progress_meter.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace vorlix {
namespace {

void appendNumber(std::string& text, std::uint64_t value) {
  std::array<char, 24> digits;
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

}  // namespace

ProgressMeter::ProgressMeter(std::uint64_t total, Clock::time_point start)
    : total_(total), start_(start), nextUpdate_(start + firstAfter) {
  text_.reserve(128);
}

std::string_view ProgressMeter::update(std::uint64_t done, Clock::time_point now,
                                       std::size_t columns) {
  if (now < nextUpdate_) return {};
  nextUpdate_ = now + updateEvery;
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start_);
  // Whole percents, rounded down, so 100% means done; 128 bits keep done * 100 exact.
  const auto percent = static_cast<std::uint64_t>(static_cast<unsigned __int128>(done) * 100 /
                                                  (total_ == 0 ? 1 : total_));
  // Identities a second, rounded down, in whole nanoseconds so no rounding of a real creeps in.
  const auto rate =
      static_cast<std::uint64_t>(static_cast<unsigned __int128>(done) * std::nano::den /
                                 static_cast<std::uint64_t>(elapsed.count()));

  std::string counts;
  appendNumber(counts, done);
  counts += " of ";
  appendNumber(counts, total_);
  std::string share;
  appendNumber(share, percent);
  share += '%';
  std::string rateText;
  appendNumber(rateText, rate);
  // The longest of these that leaves the last column free: a character there would leave the
  // cursor waiting to wrap, which terminals do not all treat alike.
  const std::string forms[] = {
      counts + " identities (" + share + "), " + rateText + " a second",
      counts + " (" + share + ")",
      share,
  };
  std::string shown;
  for (const std::string& form : forms) {
    shown = form;
    if (columns == 0 || form.size() < columns) break;
  }
  if (columns > 0 && shown.size() >= columns) shown.resize(columns - 1);
  // The longest line shown may have been wider than the terminal is now.
  if (columns > 0) shownLength_ = std::min(shownLength_, columns - 1);
  text_.clear();
  text_ += '\r';
  text_ += shown;
  const std::size_t length = shown.size();
  // Blanks over what is left of a longer line before it.
  if (length < shownLength_) text_.append(shownLength_ - length, ' ');
  shownLength_ = std::max(shownLength_, length);
  return text_;
}

std::string_view ProgressMeter::finish() {
  if (shownLength_ == 0) return {};
  text_.clear();
  text_ += '\r';
  text_.append(shownLength_, ' ');
  text_ += '\r';
  shownLength_ = 0;
  return text_;
}

}  // namespace vorlix
