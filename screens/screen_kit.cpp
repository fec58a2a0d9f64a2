/*
 * The colour is set first, so the prompt and the typed echo share it.
 */
#include "screens/screen_kit.h"

namespace vorlix {

void waitForEnter(Console& console) {
  console.setForeground(promptColour);
  console.readNumber(" Press enter. ");
}

}  // namespace vorlix
