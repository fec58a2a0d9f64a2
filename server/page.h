#pragma once

#include <string>
#include <string_view>

namespace vorlix {

/// The page at "/": HTML with its styles and script inline, built into the program from
/// server/page.html, so that nothing is read from the disk or loaded from another host. Its
/// form's choices, the formats, the sexes and the fields, are filled in from the program's
/// tables once, the first time it is asked for.
std::string_view pageHtml();

/// `pageTemplate` with its markers filled in (base/template_markers.h):
///   @FORMAT_OPTIONS:name@  an <option> for each format, the one named first; data-no-fields
///                          marks a format that takes no fields
///   @SEX_OPTIONS@          an <option> for each word of the batch option sex
///   @DATA_OPTIONS@         an <option> for each data set, the default first, with what it is
///   @FIELD_NAMES@          the names of the fields, comma-separated
///   @LARGEST_SEED@, @LARGEST_ORDINAL@  the largest seed and identity
/// Throws std::logic_error for a marker that it does not know.
std::string pageFrom(std::string_view pageTemplate);

/// The template of the page, page.html as it stands.
std::string_view pageTemplate();

}  // namespace vorlix
