#pragma once

#include "console/console.h"
#include "generator/personal_record.h"
#include "generator/record_generator.h"

namespace vorlix {

/// Draws a fresh record with the given first-name list and shows it in its box, in the colour
/// the menu left set, with the right border in column 36 whatever the content's length; then
/// waits at " Press enter. " on row 13.
void showPersonalInfo(Console& console, RecordGenerator& generator, FirstNameList list);

/// The record screen for a record drawn already: clears the screen, writes the box and waits at
/// its prompt.
void showRecord(Console& console, const PersonalRecord& record);

/// The record screen without its prompt: clears the screen and writes rows 1 to 12, the box
/// between an empty row above it and one below it. The cursor ends at column 1 of row 13.
void drawRecordScreen(Console& console, const PersonalRecord& record);

}  // namespace vorlix
