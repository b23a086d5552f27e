/*
 * Registers two classes with the object runtime by name, wrapping their C++ calls in lambdas that
 * convert arguments and results to runtime values. Each definition is filled completely and then
 * moved into the runtime, so methods must be added before defineClass.
 */
#include "LUTFilter/Publish.h"

#include "LUTFilter/CIFilterLut.h"
#include "LUTFilter/mySigleFilterGPU.h"
#include "foundation/Runtime.h"
#include "imaging/Image.h"

namespace {

using foundation::Arguments;
using foundation::Object;
using foundation::Value;

// The cast to Object lets one Value constructor serve both classes and shares ownership with the
// original pointer.
template <class T>
Value objectValue(const std::shared_ptr<T>& object) {
  return Value(std::static_pointer_cast<Object>(object));
}

}  // namespace

void publishLUTFilterToRuntime() {
  foundation::Runtime& runtime = foundation::Runtime::shared();

  foundation::ClassDefinition filter{"CIFilterLut", "NSObject", {}, {}, {}};
  filter.classMethod("shared", [](const Arguments&) { return objectValue(CIFilterLut::shared()); });
  // Unlike "shared", each call makes a separate instance with its own rendering context.
  filter.classMethod("init", [](const Arguments&) { return objectValue(std::make_shared<CIFilterLut>()); });
  filter.instanceMethod(
      "metodoFiltroSempliceWithFilterName:imageToFilter:", [](Object& self, const Arguments& arguments) {
        auto* lut = dynamic_cast<CIFilterLut*>(&self);
        const std::string* name = arguments[0].asString();
        // A receiver of another class or a first argument that is not a string gives an error
        // value instead of a null dereference.
        if (!lut || !name)
          return Value::error("metodoFiltroSempliceWithFilterName:imageToFilter: takes a name and an image");
        return imaging::toValue(lut->metodoFiltroSemplice(*name, imaging::imageFromValue(arguments[1])));
      });
  runtime.defineClass(std::move(filter));

  foundation::ClassDefinition gpu{"mySigleFilterGPU", "NSObject", {}, {}, {}};
  gpu.classMethod("shared", [](const Arguments&) { return objectValue(mySigleFilterGPU::shared()); });
  gpu.classMethod("init", [](const Arguments&) { return objectValue(std::make_shared<mySigleFilterGPU>()); });
  runtime.defineClass(std::move(gpu));
}
