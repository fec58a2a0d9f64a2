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
/// controlD. Other control bytes and bytes from 0x80 up give nothing. ESC [ starts a CSI sequence
/// and ESC O an SS3 sequence; both are consumed whole, and only the arrows Left and Right, Home,
/// End, Insert and Delete (in their xterm, VT, keypad and rxvt forms) give keys. The Linux
/// console's F1 to F5, ESC [ [ A to ESC [ [ E, are consumed whole and give nothing, and so is an
/// X10 mouse report, ESC [ M and the three bytes of button and position after it: a terminal sends
/// one for a click when an earlier program turned mouse reports on and left them so. ESC followed
/// by any other byte is the Esc key, and that byte is decoded as its own key. In every sequence a
/// control byte that cannot belong there (CR, say) drops what came before it and is decoded as
/// its own key.
///
/// A lone ESC is told from the start of a sequence by how long the next byte takes: a key's
/// bytes come together, a person pressing Esc and then another key takes longer. Once ESC [ or
/// ESC O has come, a sequence has visibly begun and its final byte is waited for much longer.
class KeyDecoder {
 public:
  /// How long a reader waits after a lone ESC byte before calling expire(): short, so the Esc key
  /// acts at once.
  static constexpr std::chrono::milliseconds escapeWait{25};
  /// How long a reader waits for the rest of a sequence that has begun: long, as a terminal on a
  /// slow link (a remote login, a serial line) may send one key's bytes far apart.
  static constexpr std::chrono::milliseconds sequenceWait{500};

  /// Decodes one more byte; any keys it completes become available from next().
  void feed(unsigned char byte);

  /// The wait for more bytes ran out: a pending lone ESC becomes the Esc key; a half-received
  /// sequence (ESC [ 1, say) is dropped.
  void expire();

  /// True while bytes of an unfinished escape sequence are held.
  bool awaitingMore() const;

  /// How long the reader should wait for the next byte before calling expire(): escapeWait after
  /// a lone ESC, sequenceWait inside a sequence, nullopt when nothing is held (wait for ever).
  std::optional<std::chrono::milliseconds> waitForMore() const;

  /// The next decoded key, oldest first, or nullopt when none is waiting.
  std::optional<Key> next();

 private:
  // linuxKey: ESC [ [ has come, the Linux console's form of a function key. mouseReport: ESC [ M
  // has come, and mouseBytesLeft_ bytes of the report are still to be consumed.
  enum class State { ground, escape, csi, ss3, linuxKey, mouseReport };

  /// The bytes of an X10 mouse report after its ESC [ M: button, column and row.
  static constexpr int mouseReportBytes = 3;

  /// Parameter and intermediate bytes held for one CSI sequence; every known key needs at most
  /// one, so a longer run can only be a sequence to ignore.
  static constexpr std::size_t maxHeldBytes = 4;

  /// Enters a CSI or SS3 sequence with nothing held yet.
  void startSequence(State state);
  void feedGround(unsigned char byte);
  void feedEscape(unsigned char byte);
  void feedCsi(unsigned char byte);
  void feedSs3(unsigned char byte);
  void feedLinuxKey(unsigned char byte);
  void feedMouseReport(unsigned char byte);
  /// Looks the finished sequence (introducer, held bytes, final byte) up and queues its key,
  /// if it is one the line editor uses.
  void finishSequence(char introducer, unsigned char finalByte);

  State state_ = State::ground;
  std::array<char, maxHeldBytes> held_{};
  std::size_t heldCount_ = 0;
  bool overlong_ = false;
  int mouseBytesLeft_ = 0;
  std::deque<Key> keys_;
};

}  // namespace vorlix
