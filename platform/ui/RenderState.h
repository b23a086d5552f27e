#pragma once
// RenderState: everything a rendering of a layer tree depends on, gathered before it is
// drawn (each layer's geometry and look, and what its content shows). Two equal states draw
// the same pixels, so a context that already shows one need not draw it again. Objects that
// the drawing reads (images) are held, so their addresses cannot be reused while a state
// that names them lives. A plain value.
#include <memory>
#include <vector>

namespace ui {

class RenderState {
 public:
  void add(double value) { values_.push_back(value); }
  void add(std::shared_ptr<const void> object) { objects_.push_back(std::move(object)); }
  bool operator==(const RenderState&) const = default;

 private:
  std::vector<double> values_;
  std::vector<std::shared_ptr<const void>> objects_;
};

}  // namespace ui
