// TrueTypeCheck: whether a font file can be handed to stb_truetype, which trusts every offset and count in
// it. The table directory and each table that baking and text layout read (cmap, head, hhea, hmtx, maxp,
// loca, glyf) are checked against the file's length, and every glyph outline and composite against its
// table, so that a font cut short or pointing past its end is refused with a reason instead of being read
// out of bounds.
//
//     std::string why;
//     if (!checkTrueType(bytes, why)) warn("font does not load (" + why + ")");   // box glyphs instead
//
// TrueType outlines only: a font of CFF outlines ("OTTO") is refused, as is a cmap that stb_truetype would
// stop on (format 2 and unknown formats). A collection is checked for its first font, the one baked.
#pragma once

#include <string>
#include <string_view>

/** True when stb_truetype may read `bytes` as a font; otherwise false and why ("its glyf table ..."). */
bool checkTrueType(std::string_view bytes, std::string& why);
