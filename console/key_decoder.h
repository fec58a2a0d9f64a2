#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace vorlix {

/// The keys the line editor understands.
enum class KeyCode {
  character,
  enter,
  backspace,
  del,
  left,
  right,
  home,
  end,
  insert,
  escape,
  controlD,
};

/// One decoded key press.
struct Key {
  KeyCode code;
  char character = 0;  // the printable ASCII character, for KeyCode::character only
  friend bool operator==(const Key&, const Key&) = default;
};

/// Turns the bytes a terminal sends into keys. Pure: fed bytes, and told when the wait for the
/// rest of an escape sequence has run out, so tests drive it without a terminal or a clock.
///
/// Printable ASCII gives characters; CR and LF give enter; DEL and BS give backspace; 0x04 gives
/// controlD. Other control bytes and non-ASCII characters give nothing; bytes from 0x80 up are
/// read as UTF-8 where they form a character, so that a character's last byte is never taken for
/// an 8-bit control.
///
/// Sequences are read by ECMA-48's grammar. CSI (ESC [) is followed by parameter bytes (0x30 to
/// 0x3F), then intermediate bytes (0x20 to 0x2F), then one final byte (0x40 to 0x7E); SS3 (ESC O)
/// by one byte from 0x20 to 0x7E, after the parameter bytes that some terminals put before it for
/// a modifier (ESC O 2 P). Both are consumed whole, and only these give keys: the arrows Left and
/// Right, Home, End, Insert and Delete (in their xterm, VT, keypad and rxvt forms), and the
/// numeric keypad in application mode (ESC =), whose SS3 forms ESC O p to ESC O y, ESC O M and
/// ESC O SP, j, k, l, m, n, o and X are its digits, Enter, space and * + , - . / = as typed. A
/// byte that cannot continue the sequence where it stands (a control byte such as CR, DEL, a byte
/// from 0x80 up, a parameter byte after an intermediate one) drops what came before it and is
/// decoded afresh.
///
/// The Linux console's F1 to F5, ESC [ [ A to ESC [ [ E, are consumed whole and give nothing, and
/// so is a mouse report, which a terminal sends for a click when an earlier program turned mouse
/// reports on and left them so: ESC [ M and then button, column and row, each 32 plus its value,
/// one byte in X10's form and one UTF-8 character in mode 1005's (one byte below 0x80, two from
/// 0x80 to 0x7FF). A byte from 0xC2 to 0xDF followed by one from 0x80 to 0xBF is read as one
/// 1005 value, any other byte as one X10 value: an X10 report is misread only where a value
/// from 162 to 191 (a column, on a terminal that wide) comes before one from 96 to 159. The
/// reports of modes 1006 and 1015 are CSI sequences.
///
/// ESC ], ESC P, ESC X, ESC ^ and ESC _ start an OSC, DCS, SOS, PM or APC string, the form of a
/// terminal's reply to a query (its colours, its title, a setting), which gives nothing, however
/// long. It ends at ST (ESC \) or at BEL, xterm's end of an OSC reply. A reply comes in one burst
/// of printable bytes (UTF-8 in a title too), so a string that never ends is bounded as every
/// sequence is, and holds on to the keys typed after it only so long: it is dropped when the wait
/// for its next byte runs out; any other control byte, which no reply holds, ends it and is
/// decoded afresh (so Enter always comes through); and ESC followed by anything but '\' ends it,
/// the two bytes then decoded afresh.
///
/// Every introducer and ST has an 8-bit form, the C1 control code 0x40 above the byte after ESC
/// (CSI 0x9B, SS3 0x8F, OSC 0x9D, DCS 0x90, SOS 0x98, PM 0x9E, APC 0x9F, ST 0x9C), which a
/// terminal sends raw or, in UTF-8, as 0xC2 and that byte. Each acts as its 7-bit form does;
/// other C1 controls give nothing.
///
/// ESC followed by a byte that starts no sequence is Alt with a key, as a terminal sends it, and
/// gives nothing at all: the byte is dropped with the ESC, whatever it is (Alt-1, Alt-Enter,
/// Alt-Backspace), but for a byte from 0x80 up, which gives nothing of its own unless it begins a
/// C1 control, and is decoded afresh. ESC ESC is Alt with the key that the second ESC begins
/// (Alt-Esc, or Alt with an arrow on rxvt), which gives nothing either.
///
/// Alt with [, O, ], P, X, ^ or _ sends the same two bytes as an introducer. What tells them apart
/// is what follows: a terminal sends a sequence's bytes together, in one write, so the byte after
/// a sequence's introducer comes at once; a person's next key comes later. A lone ESC is told from
/// the start of a sequence the same way. So after ESC, and after an introducer with nothing yet
/// after it, the next byte is waited for only briefly: when that wait runs out, a lone ESC is the
/// Esc key and an introducer was Alt with its key, which gives nothing, and the keys typed after
/// it are keys. Once a byte has come after the introducer, the sequence has visibly begun and its
/// next byte is waited for much longer.
class KeyDecoder {
 public:
  /// How long a reader waits after a lone ESC byte, or after an introducer with nothing after
  /// it, before calling expire(): short, so the Esc key acts at once and a key typed after Alt-[
  /// is read as a key.
  static constexpr std::chrono::milliseconds escapeWait{25};
  /// How long a reader waits for the rest of a sequence that has begun: long, as a terminal on a
  /// slow link (a remote login, a serial line) may send one key's bytes far apart.
  static constexpr std::chrono::milliseconds sequenceWait{500};

  /// Decodes one more byte; any keys it completes become available from next().
  void feed(unsigned char byte);

  /// The wait for more bytes ran out: a pending lone ESC becomes the Esc key; an introducer
  /// alone (Alt-[, say), a half-received sequence (ESC [ 1), a string without its end and ESC ESC
  /// are dropped.
  void expire();

  /// True while bytes of an unfinished escape sequence are held.
  bool awaitingMore() const;

  /// How long the reader should wait for the next byte before calling expire(): escapeWait after
  /// an ESC that may be the Esc key and after an introducer that may be Alt with a key,
  /// sequenceWait inside a sequence or a string that has begun (an ESC in one included), nullopt
  /// when nothing is held (wait for ever).
  std::optional<std::chrono::milliseconds> waitForMore() const;

  /// The next decoded key, oldest first, or nullopt when none is waiting.
  std::optional<Key> next();

 private:
  // linuxKey: ESC [ [ has come, the Linux console's form of a function key. mouseReport: ESC [ M
  // has come, and mouseValuesLeft_ values of the report are still to be consumed.
  // controlString: inside an OSC, DCS, SOS, PM or APC string; stringEscape: an ESC has come
  // inside one.
  enum class State { ground, escape, csi, ss3, linuxKey, mouseReport, controlString, stringEscape };

  /// What a byte is once the UTF-8 character it may belong to is accounted for.
  struct Unit {
    enum class Kind {
      ascii,      // a byte below 0x80, in `value`
      c1,         // a C1 control, 8-bit or UTF-8-encoded, its code (0x80 to 0x9F) in `value`
      character,  // part of a non-ASCII character, or a byte that is none
    };
    Kind kind;
    unsigned char value = 0;
  };

  /// The values of a mouse report after its ESC [ M: button, column and row.
  static constexpr int mouseReportValues = 3;

  /// Parameter and intermediate bytes held for one CSI or SS3 sequence; every known key needs at
  /// most one, so a longer run can only be a sequence to ignore.
  static constexpr std::size_t maxHeldBytes = 4;

  /// An ESC has come that begins a key of its own.
  void startEscape();
  /// Acts on a C1 control: an introducer starts its sequence or string; others give nothing.
  void startC1(unsigned char code);
  /// Enters a CSI or SS3 sequence with nothing held yet.
  void startSequence(State state);
  /// Takes `byte` as the next of a UTF-8 character, or as the start of one, or as a byte of its
  /// own.
  Unit takeUnit(unsigned char byte);
  void feedGround(unsigned char byte);
  void feedEscape(unsigned char byte);
  void feedCsi(unsigned char byte);
  void feedSs3(unsigned char byte);
  void feedLinuxKey(unsigned char byte);
  void feedMouseReport(unsigned char byte);
  void feedControlString(unsigned char byte);
  void feedStringEscape(unsigned char byte);
  /// `byte` cannot continue the sequence where it stands: the sequence is dropped, and the byte
  /// begins a key of its own, with no Alt.
  void decodeAfresh(unsigned char byte);
  /// Holds one parameter or intermediate byte, or notes that the sequence is too long to be a
  /// key.
  void hold(unsigned char byte);
  /// One value of a mouse report has been consumed; the report ends after the last.
  void mouseValueDone();
  /// Looks the finished sequence (introducer, held bytes, final byte) up and queues its key,
  /// if it is one the line editor uses and not Alt with it.
  void finishSequence(char introducer, unsigned char finalByte);

  State state_ = State::ground;
  bool introduced_ = false;  // an introducer has come, and nothing after it yet
  std::array<char, maxHeldBytes> held_{};
  std::size_t heldCount_ = 0;
  bool overlong_ = false;
  bool intermediate_ = false;  // an intermediate byte has come in this CSI sequence
  int mouseValuesLeft_ = 0;
  bool mouseLead_ = false;  // a byte that may begin a two-byte mode 1005 value has come
  int utf8Left_ = 0;        // continuation bytes still due for the character in progress
  bool c1Lead_ = false;     // that character began with 0xC2, as a UTF-8-encoded C1 control does
  bool alt_ = false;        // ESC ESC has come: the key the second ESC begins is Alt with it
  std::deque<Key> keys_;
};

}  // namespace vorlix
