/*
 * Reads the text of a 3D colour table, brings it to the 0..1 domain and writes such tables as
 * text. parseCubeFile takes the keywords first and then the rows, and stops at the first problem
 * with an Error, which names the line except for a reversed domain. cubeOverUnitDomain then
 * resamples the result so that the file's own domain is no longer needed. formatCubeFile relies on
 * that, as it writes a domain of 0 to 1 whatever the cube.
 */
#include "CubeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace lut {

using foundation::Error;
using foundation::Result;

namespace {

constexpr int kMinSize = 2;
constexpr int kMaxSize = 256;

// The set includes '\r', so lines ending in "\r\n" read the same as those ending in "\n".
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\f\v");
  return text.substr(first, last - first + 1);
}

// The words are views into `text`, which must outlive them. Runs of blanks give no empty words.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// Whether `word` is written as a number, finite or not ("nan" and "inf" are, for a reader).
bool readsAsNumber(std::string_view word, float& value) {
  // The end pointer must reach the end of the word, so "1.5x" is refused and not read as 1.5. A
  // number too large for a float also counts as unreadable.
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
  return result.ec == std::errc() && result.ptr == word.data() + word.size();
}

bool parseFloat(std::string_view word, float& value) { return readsAsNumber(word, value) && std::isfinite(value); }

// What is wrong with `word` as a value of a table row, or nothing when it is a finite number.
std::optional<std::string> rowValueProblem(std::string_view word, float& value) {
  if (!readsAsNumber(word, value)) return "expected a number, found '" + std::string(word) + "'";
  // Comes before the isfinite test, which NaN would fail as well, so that it gets its own message.
  if (std::isnan(value)) return "expected a number, found '" + std::string(word) + "', which is not a number";
  if (!std::isfinite(value)) return "expected a finite number, found '" + std::string(word) + "'";
  return std::nullopt;
}

// A table row starts with a number, or with what reads as one (nan, inf).
bool startsARow(std::string_view first) {
  float ignored = 0;
  const char c = first.front();
  // A first character that could begin a number is enough. "1.5x 0 0" is thus reported as a bad
  // number in a row and not as an unknown keyword.
  return c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9') || readsAsNumber(first, ignored);
}

// The shortest table row ("0 0 0" and its line end) takes six bytes.
constexpr std::size_t kShortestRow = 6;

Error lineError(std::size_t line, const std::string& message) {
  return Error{"line " + std::to_string(line) + ": " + message};
}

// Reads `count` numbers after the keyword into `out`.
bool parseNumbers(const std::vector<std::string_view>& items, std::size_t count, float* out) {
  // items[0] is the keyword itself, hence one more item than numbers.
  if (items.size() != count + 1) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!parseFloat(items[i + 1], out[i])) return false;
  }
  return true;
}

}  // namespace

Result<CubeFile> parseCubeFile(std::string_view text) {
  CubeFile file;
  std::size_t expected = 0;  // table rows, known once LUT_3D_SIZE is read
  std::size_t rows = 0;
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  // The <= lets an empty text, or the empty piece after a final newline, count as a line. The
  // checks of `end` against the text's size end the loop there.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = trim(line);
    if (line.empty()) {
      if (end == text.size()) break;
      continue;
    }
    const std::vector<std::string_view> items = words(line);
    // There is a first word, because the line was trimmed and found not to be empty.
    const std::string_view keyword = items.front();
    if (startsARow(keyword)) {
      if (expected == 0) return lineError(lineNumber, "expected LUT_3D_SIZE before the table rows");
      if (rows == expected)
        return lineError(lineNumber, "expected the end of the file after " + std::to_string(expected) + " table rows");
      float values[3];
      if (items.size() != 3) {
        return lineError(lineNumber,
                         "expected three numbers (red green blue), found " + std::to_string(items.size()) + " items");
      }
      for (int c = 0; c < 3; ++c) {
        if (auto problem = rowValueProblem(items[static_cast<std::size_t>(c)], values[c]))
          return lineError(lineNumber, *problem);
      }
      file.cube.rgb.insert(file.cube.rgb.end(), values, values + 3);
      ++rows;
    } else if (rows > 0) {
      // Once a row has been read, keywords are refused, so the whole header has to stand before
      // the table.
      return lineError(lineNumber, "expected a table row of three numbers, found '" + std::string(keyword) + "'");
    } else if (keyword == "TITLE") {
      // The title runs from the first quote to the last, so quotes inside it are kept. A single
      // quote gives open == close and is an error.
      const auto open = line.find('"');
      const auto close = line.rfind('"');
      if (open == std::string_view::npos || close == open) return lineError(lineNumber, "expected TITLE \"text\"");
      file.title = std::string(line.substr(open + 1, close - open - 1));
    } else if (keyword == "LUT_3D_SIZE") {
      int size = 0;
      // A wrong number of items becomes an error code here, so the test below stops at its first
      // half and does not touch items[1].
      const auto result = items.size() == 2 ? std::from_chars(items[1].data(), items[1].data() + items[1].size(), size)
                                            : std::from_chars_result{nullptr, std::errc::invalid_argument};
      if (result.ec != std::errc() || result.ptr != items[1].data() + items[1].size()) {
        return lineError(lineNumber, "expected LUT_3D_SIZE followed by one whole number");
      }
      if (size < kMinSize || size > kMaxSize) {
        return lineError(lineNumber, "expected a LUT_3D_SIZE of 2 to 256, found " + std::to_string(size));
      }
      // `expected` also serves as the mark that a size was read: the smallest size, 2, already
      // makes it 8.
      if (expected != 0) return lineError(lineNumber, "expected one LUT_3D_SIZE, found a second");
      // The table grows as its rows arrive, never past what the rest of the text can hold:
      // a short file that declares a large size costs no more than its own length.
      file.cube.size = size;
      expected = static_cast<std::size_t>(size) * size * size;
      // For size 256 with 60 bytes left this reserves 60 / 6 + 1 = 11 rows. The added row covers a
      // last one without a line end. `start` can be one past the text, and the inner min keeps the
      // subtraction from wrapping.
      file.cube.rgb.reserve(3 * std::min(expected, (text.size() - std::min(start, text.size())) / kShortestRow + 1));
    } else if (keyword == "DOMAIN_MIN" || keyword == "DOMAIN_MAX") {
      if (!parseNumbers(items, 3, keyword == "DOMAIN_MIN" ? file.domainMin : file.domainMax)) {
        return lineError(lineNumber, "expected " + std::string(keyword) + " followed by three numbers");
      }
    } else if (keyword == "LUT_3D_INPUT_RANGE") {
      float range[2];
      if (!parseNumbers(items, 2, range))
        return lineError(lineNumber, "expected LUT_3D_INPUT_RANGE followed by two numbers");
      // One range applies to all three axes and replaces any domain read before it.
      std::fill(file.domainMin, file.domainMin + 3, range[0]);
      std::fill(file.domainMax, file.domainMax + 3, range[1]);
    } else if (keyword == "LUT_1D_SIZE" || keyword == "LUT_1D_INPUT_RANGE") {
      return lineError(lineNumber, "expected a 3D LUT; 1D LUTs (" + std::string(keyword) + ") are not supported");
    } else {
      return lineError(lineNumber,
                       "expected a keyword (TITLE, LUT_3D_SIZE, DOMAIN_MIN, DOMAIN_MAX) or a table row, found '" +
                           std::string(keyword) + "'");
    }
    if (end == text.size()) break;
  }
  if (expected == 0)
    return Error{"line " + std::to_string(lineNumber) + ": expected LUT_3D_SIZE, found none in the file"};
  if (rows != expected) {
    return lineError(lineNumber, "expected " + std::to_string(expected) + " table rows, found " + std::to_string(rows));
  }
  for (int c = 0; c < 3; ++c) {
    // Checked at the end because the two limits may come in either order. cubeOverUnitDomain
    // divides by their difference.
    if (!(file.domainMax[c] > file.domainMin[c])) return Error{"DOMAIN_MAX must be above DOMAIN_MIN on every axis"};
  }
  return file;
}

// `size` must be at least 2 when the domain is not 0..1, since the step divides by size - 1.
Cube cubeOverUnitDomain(const CubeFile& file, int size) {
  bool unitDomain = true;
  for (int c = 0; c < 3; ++c) unitDomain = unitDomain && file.domainMin[c] == 0.0f && file.domainMax[c] == 1.0f;
  if (unitDomain) return resampleCube(file.cube, size);
  Cube out = Cube::ofSize(size);
  const float step = 1.0f / static_cast<float>(size - 1);
  float at[3];
  for (int b = 0; b < size; ++b) {
    for (int g = 0; g < size; ++g) {
      for (int r = 0; r < size; ++r) {
        const int index[3] = {r, g, b};
        // Turns an input into its position within the file's domain. With a domain of 0..2, input
        // 0.5 becomes 0.25. With 0.25..0.75, input 0 becomes -0.5, which sampleCube clamps to 0.
        for (int c = 0; c < 3; ++c)
          at[c] = (index[c] * step - file.domainMin[c]) / (file.domainMax[c] - file.domainMin[c]);
        sampleCube(file.cube, at[0], at[1], at[2], out.entry(r, g, b));
      }
    }
  }
  return out;
}

std::string formatCubeFile(const Cube& cube, const std::string& title) {
  std::string text;
  // A value such as "0.123456" and its separator take 9 bytes; the 128 are for the header.
  text.reserve(cube.rgb.size() * 9 + 128);
  if (!title.empty()) text += "TITLE \"" + title + "\"\n";
  text += "LUT_3D_SIZE " + std::to_string(cube.size) + "\n";
  text += "DOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n";
  // A finite float written with "%.6f" takes at most 39 digits, a sign, a point and 6 decimals.
  char row[3 * 48 + 2];
  for (std::size_t i = 0; i + 2 < cube.rgb.size(); i += 3) {
    // Three numbers of at most 47 characters, two spaces, the newline and the terminator make 145
    // bytes, within the 146 of `row`, so `length` is what was really written.
    const int length =
        std::snprintf(row, sizeof row, "%.6f %.6f %.6f\n", cube.rgb[i], cube.rgb[i + 1], cube.rgb[i + 2]);
    text.append(row, static_cast<std::size_t>(length));
  }
  return text;
}

}  // namespace lut
