// The table of fixed screen texts: one row per key, one column per language. The game only reads
// it; the column for the device language is chosen by the language manager.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

// The table's language columns, in the table's order.
enum class LangColumn { en, jp, fr, de, it, kr, pt, es, ru, c_tc, c_sc };

struct LangData {
  static constexpr int kColumns = 11;

  struct Item {
    std::string key;
    std::string en, jp, fr, de, it, kr, pt, es, ru, c_tc, c_sc;

    // The row's text in `column` (an empty cell stays empty).
    const std::string& Text(LangColumn column) const;
  };
  std::vector<Item> Items;
};

// The column's name as the table spells it: "en", "jp", ..., "c_tc", "c_sc".
const char* ColumnName(LangColumn column);

// A wording with a slot, "Next gift in {0}": the wording with `value` in its "{0}", or nothing
// when it has no slot.
std::optional<std::string> FillWording(const std::string& wording, const std::string& value);

// Loads the table: an array `Items` of rows, each with a non-empty string `key` and a string in
// every language column (empty allowed). Throws DataError naming the file, row and field. Keys
// are not checked for repeats here: the language manager decides what a repeated key means.
LangData LoadLangData(const std::string& path);

}  // namespace game
