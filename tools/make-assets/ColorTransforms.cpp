/*
 * Turns a look's parameters into a list of small functions that each change one colour in place,
 * and runs colours through that list. lookTransforms() calls a factory for each parameter that is
 * not neutral; the factory does its setup once, such as a gain or a curve's tangents, and captures
 * the result by value, so the list does not depend on the Look afterwards. applyTransforms()
 * clamps between steps, which lets each transform assume input in 0..1.
 */
#include "ColorTransforms.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

// The weights add up to 1, so the luma of a grey is the grey itself; splitTone() and saturation()
// rely on that.
double luma(const RGB& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }
double mix(double a, double b, double t) { return a + (b - a) * t; }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The fully saturated colour of `hue` (degrees) at mid lightness.
RGB hueColour(double hue) {
  // Each channel is the same clamped wave, shifted. Hue 30: red has h = 0.5 and gives 1, green h =
  // 4.5 gives 0.5, blue h = 2.5 gives 0, which is orange.
  auto channel = [hue](double offset) {
    double h = std::fmod(hue / 60.0 + offset, 6.0);
    // fmod keeps the sign of its input, so a negative hue has to be wrapped up into 0..6.
    if (h < 0) h += 6;
    return clamp01(std::abs(h - 3.0) - 1.0);
  };
  return {channel(0), channel(4), channel(2)};
}

ColorTransform whiteBalance(double temperature, double tint) {
  return [=](RGB& c) {
    // Temperature moves red and blue in opposite directions, tint moves green against both.
    // Temperature 1 with no tint gives gains of 1.12, 1 and 0.88.
    c[0] *= 1 + 0.12 * temperature + 0.04 * tint;
    c[1] *= 1 - 0.08 * tint;
    c[2] *= 1 - 0.12 * temperature + 0.04 * tint;
  };
}

ColorTransform exposure(double stops) {
  const double gain = std::exp2(stops);
  return [=](RGB& c) {
    for (double& v : c) v *= gain;
  };
}

ColorTransform channelMixer(const std::array<std::array<double, 3>, 3>& m) {
  return [=](RGB& c) {
    // Every output row needs the original three inputs, so they are copied before the first
    // channel is overwritten.
    const RGB in = c;
    for (int i = 0; i < 3; ++i) c[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
  };
}

ColorTransform monochrome(std::array<double, 3> weights) {
  const double sum = weights[0] + weights[1] + weights[2];
  for (double& w : weights) w /= sum;
  return [=](RGB& c) {
    const double grey = weights[0] * c[0] + weights[1] * c[1] + weights[2] * c[2];
    c = {grey, grey, grey};
  };
}

// Warm colours (red above blue) lean toward orange, cool ones toward teal, in proportion to how
// far they already lean, so greys stay grey.
ColorTransform tealOrange(double amount) {
  return [=](RGB& c) {
    // The lean is full once red and blue differ by 0.5. Red 0.6 and blue 0.4 lean 0.4, so an
    // amount of 0.5 blends 0.2 of the way to the target.
    const double lean = std::clamp((c[0] - c[2]) * 2.0, -1.0, 1.0);
    const double l = luma(c);
    const RGB target = lean > 0 ? RGB{l * 1.35, l * 0.95, l * 0.55} : RGB{l * 0.55, l * 1.05, l * 1.15};
    const double t = amount * std::abs(lean);
    for (int i = 0; i < 3; ++i) c[i] = mix(c[i], target[i], t);
  };
}

// Positive: blend toward a smooth S curve; negative: toward mid grey.
ColorTransform contrast(double amount) {
  return [=](RGB& c) {
    for (double& v : c) {
      // The S curve keeps 0, 0.5 and 1 in place and takes 0.25 down to about 0.16. The negative
      // side has half strength: -1 squeezes 0..1 into 0.25..0.75 rather than to flat grey.
      const double s = amount > 0 ? v * v * (3 - 2 * v) : 0.5;
      v = mix(v, s, std::abs(amount) * (amount > 0 ? 1.0 : 0.5));
    }
  };
}

ColorTransform curveOn(int channel, std::function<double(double)> curve) {
  return [=](RGB& c) {
    // A negative channel applies the curve to all three.
    if (channel < 0) {
      for (double& v : c) v = curve(v);
    } else {
      c[channel] = curve(c[channel]);
    }
  };
}

ColorTransform saturation(double factor, double vibrance) {
  return [=](RGB& c) {
    const double l = luma(c);
    const double chroma = *std::max_element(c.begin(), c.end()) - *std::min_element(c.begin(), c.end());
    // Vibrance fades as chroma nears 1. With factor 1 and vibrance 0.5, a chroma of 0.2 is scaled
    // by 1.4, a chroma of 1 not at all.
    const double f = factor * (1 + vibrance * (1 - chroma));
    for (double& v : c) v = l + (v - l) * f;
  };
}

// Shadows take the shadow hue, highlights the highlight hue, each fading out toward the other
// end; the colours are added around their own grey so brightness barely moves.
ColorTransform splitTone(ToneColour shadows, ToneColour highlights) {
  const RGB s = hueColour(shadows.hue), h = hueColour(highlights.hue);
  const double sl = luma(s), hl = luma(h);
  return [=](RGB& c) {
    const double l = luma(c);
    // Squared weights keep the two tones apart: at luma 0.5 each has only a quarter of its amount.
    const double ws = shadows.amount * (1 - l) * (1 - l), wh = highlights.amount * l * l;
    for (int i = 0; i < 3; ++i) c[i] += ws * (s[i] - sl) * 0.5 + wh * (h[i] - hl) * 0.5;
  };
}

// Overlay of the colour with its own luminance: the silver left in the print adds contrast and
// takes colour away.
ColorTransform bleachBypass(double amount) {
  return [=](RGB& c) {
    const double l = luma(c);
    for (double& v : c) {
      // The two branches meet at luma 0.5, where both return v, so there is no step in the tones.
      const double overlay = l < 0.5 ? 2 * v * l : 1 - 2 * (1 - v) * (1 - l);
      v = mix(v, overlay, amount);
    }
  };
}

ColorTransform fade(double black, double white) {
  return [=](RGB& c) {
    for (double& v : c) v = black + v * (white - black);
  };
}

}  // namespace

std::function<double(double)> monotoneCurve(const CurvePoints& points) {
  const std::size_t n = points.size();
  std::vector<double> x(n), y(n), slope(n, 0.0), secant(n - 1);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = points[i][0];
    y[i] = points[i][1];
  }
  for (std::size_t i = 0; i + 1 < n; ++i) secant[i] = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
  // The end tangents take the slope of their only neighbouring segment. This is where fewer than
  // two points would index out of range.
  slope[0] = secant[0];
  slope[n - 1] = secant[n - 2];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // Where the curve turns or runs flat the tangent must be 0, or it would swing past the control
    // point.
    slope[i] = secant[i - 1] * secant[i] <= 0 ? 0.0 : (secant[i - 1] + secant[i]) / 2;
  }
  // Limit the tangents so that no segment overshoots (keeps the curve monotone).
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (secant[i] == 0) {
      slope[i] = slope[i + 1] = 0;
      continue;
    }
    const double a = slope[i] / secant[i], b = slope[i + 1] / secant[i];
    const double r = a * a + b * b;
    // Tangents within a circle of radius 3, measured in secants, keep the segment monotone. Ratios
    // 4 and 3 give r = 25 and t = 0.6, so they shrink to 2.4 and 1.8.
    if (r > 9) {
      const double t = 3 / std::sqrt(r);
      slope[i] = t * a * secant[i];
      slope[i + 1] = t * b * secant[i];
    }
  }
  return [=](double v) {
    if (v <= x.front()) return y.front();
    if (v >= x.back()) return y.back();
    // The two returns above leave v strictly inside the range, so both i and i + 1 are valid
    // knots.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin()) - 1;
    const double h = x[i + 1] - x[i], t = (v - x[i]) / h;
    const double t2 = t * t, t3 = t2 * t;
    // Cubic Hermite form; the slopes are multiplied by h because t runs 0..1 over the segment, not
    // over x.
    return (2 * t3 - 3 * t2 + 1) * y[i] + (t3 - 2 * t2 + t) * h * slope[i] + (-2 * t3 + 3 * t2) * y[i + 1] +
           (t3 - t2) * h * slope[i + 1];
  };
}

std::vector<ColorTransform> lookTransforms(const Look& look) {
  std::vector<ColorTransform> t;
  // Each test compares with the default in Look, so changing a default there means changing its
  // test here.
  if (look.temperature != 0 || look.tint != 0) t.push_back(whiteBalance(look.temperature, look.tint));
  if (look.exposure != 0) t.push_back(exposure(look.exposure));
  if (look.mixer) t.push_back(channelMixer(*look.mixer));
  if (look.monochrome) t.push_back(monochrome(*look.monochrome));
  if (look.tealOrange != 0) t.push_back(tealOrange(look.tealOrange));
  if (look.contrast != 0) t.push_back(contrast(look.contrast));
  if (!look.curve.empty()) t.push_back(curveOn(-1, monotoneCurve(look.curve)));
  if (!look.curveRed.empty()) t.push_back(curveOn(0, monotoneCurve(look.curveRed)));
  if (!look.curveGreen.empty()) t.push_back(curveOn(1, monotoneCurve(look.curveGreen)));
  if (!look.curveBlue.empty()) t.push_back(curveOn(2, monotoneCurve(look.curveBlue)));
  if (look.saturation != 1 || look.vibrance != 0) t.push_back(saturation(look.saturation, look.vibrance));
  if (look.shadows.amount != 0 || look.highlights.amount != 0) t.push_back(splitTone(look.shadows, look.highlights));
  if (look.bleach != 0) t.push_back(bleachBypass(look.bleach));
  if (look.fadeBlack != 0 || look.fadeWhite != 1) t.push_back(fade(look.fadeBlack, look.fadeWhite));
  return t;
}

RGB applyTransforms(const std::vector<ColorTransform>& transforms, RGB colour) {
  for (const ColorTransform& transform : transforms) {
    transform(colour);
    // Clamping at each step loses what went over: 0.8 raised one stop is 1.6 and becomes 1, and a
    // later fade cannot bring the difference back.
    for (double& v : colour) v = clamp01(v);
  }
  return colour;
}

}  // namespace assets
