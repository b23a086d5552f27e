#pragma once
// A film look: the parameters of the colour transforms that make it, as the looks table gives
// them. Every parameter has a neutral default, so a look names only what it changes.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Result.h"

namespace assets {

// A tone curve through control points (input, output), both 0..1, inputs increasing.
using CurvePoints = std::vector<std::array<double, 2>>;

struct ToneColour {
  double hue = 0;     // degrees, 0 red, 120 green, 240 blue
  double amount = 0;  // 0 none .. 1 strong
};

struct Look {
  std::string name;
  double temperature = 0;  // -1 cool .. +1 warm
  double tint = 0;         // -1 green .. +1 magenta
  double exposure = 0;     // stops
  // Black and white: the weights of red, green and blue in the grey (a colour filter in front
  // of the lens). Normalised so white stays white.
  std::optional<std::array<double, 3>> monochrome;
  // A 3 x 3 channel mixer, rows giving the output red, green and blue.
  std::optional<std::array<std::array<double, 3>, 3>> mixer;
  double tealOrange = 0;  // 0 .. 1: warm colours toward orange, cool ones toward teal
  double contrast = 0;    // -1 flat .. +1 strong S curve
  CurvePoints curve, curveRed, curveGreen, curveBlue;
  double saturation = 1;           // 0 grey .. 2 doubled
  double vibrance = 0;             // saturation that spares already saturated colours
  ToneColour shadows, highlights;  // split toning
  double bleach = 0;               // 0 .. 1, bleach-bypass blend
  double fadeBlack = 0;            // output level of black (lifted blacks)
  double fadeWhite = 1;            // output level of white
};

// Reads the looks table: a JSON array of objects, each with "name" and any of the parameters
// above under their own names ("shadows": {"hue": .., "amount": ..}, "curve": [[x, y], ..]).
// An unknown key, a value of the wrong kind or a curve whose inputs do not increase is an Error
// naming the look and the key.
foundation::Result<std::vector<Look>> readLooks(const std::filesystem::path& file);
foundation::Result<std::vector<Look>> parseLooks(const std::string& json, const std::string& source);

}  // namespace assets
