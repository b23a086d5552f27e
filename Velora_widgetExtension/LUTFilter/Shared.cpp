// CIFilterLut's instance and its rendering context.
#include "LUTFilter/CIFilterLut.h"
#include "imaging/CIContext.h"

const std::shared_ptr<CIFilterLut>& CIFilterLut::shared() {
  static const std::shared_ptr<CIFilterLut> instance = std::make_shared<CIFilterLut>();
  return instance;
}

// A further instance costs another rendering context, which shared() avoids by constructing its
// instance just once, on first use.
CIFilterLut::CIFilterLut() : context(imaging::CIContext::make()), imageToreturn(imaging::UIImage::empty()) {}
