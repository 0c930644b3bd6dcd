// The fonts of the fixed screen texts, one per script: Latin (also Greek), Japanese, Korean,
// Chinese in traditional and in simplified script, and Cyrillic. A file and a face inside it.
#pragma once

#include <string>

#include "engine/render/Painter.h"

namespace game {

struct LangFonts {
  engine::FontPtr en, jp, kr, c_tc, c_sc, ru;
};

// Loads the font table: an object with the fields `en`, `jp`, `kr`, `c_tc`, `c_sc` and `ru`,
// each {"file": absolute path or one relative to `assetDir`, "face": index in the collection}.
// Throws DataError naming the file and field for a missing field, a bad face or a font file
// that does not exist.
LangFonts LoadLangFonts(const std::string& path, const std::string& assetDir);

}  // namespace game
