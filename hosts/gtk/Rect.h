#pragma once
// A graphene rectangle made as a C++ value: graphene's GRAPHENE_RECT_INIT is a C compound
// literal, which C++ compilers accept only as an extension.
#include <graphene.h>

namespace velora_gtk {

inline graphene_rect_t rect(float x, float y, float width, float height) {
  graphene_rect_t made;
  graphene_rect_init(&made, x, y, width, height);
  return made;
}

}  // namespace velora_gtk
