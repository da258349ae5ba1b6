#pragma once
// The text of DXF string values: the code page a file is written in (its $DWGCODEPAGE before AutoCAD
// 2007, UTF-8 from then on), the \U+XXXX escapes of characters the code page lacks, and the %% control
// codes of TEXT entities. Everything leaves here as UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlan {

enum class TDxfCodePage : std::uint8_t {
  Utf8,
  Ansi1250,
  Ansi1251,
  Ansi1252,
  Ansi1253,
  Ansi1254,
  Ansi1255,
  Ansi1256,
  Ansi1257,
  Ansi1258,
  Ansi874,
  Dos437,
  Dos850,
};

// The code page a $DWGCODEPAGE value names ("ANSI_1251", "DOS437", letter case ignored). Names of pages
// this reader has no table for (the multi-byte East Asian ones among them) give ANSI_1252, the page of
// files that name none.
TDxfCodePage DxfCodePageOfName(std::string_view name);

// Whether a $ACADVER value ("AC1021") names AutoCAD 2007 or later, whose files are UTF-8.
bool DxfVersionIsUtf8(std::string_view acadVer);

// The bytes of a string value as UTF-8. Single-byte pages map through their table; in UTF-8 files a
// byte that does not begin a valid sequence becomes U+FFFD. \U+XXXX escapes become their character.
std::string DecodeDxfText(std::string_view raw, TDxfCodePage page);

// The %% codes of TEXT entities in UTF-8 text: %%d degree, %%p plus-minus, %%c diameter, %%% a percent
// sign; %%u and %%o (underline and overline on and off) are dropped, since vector text draws neither.
std::string ExpandDxfControlCodes(std::string_view text);

}  // namespace vorlan
