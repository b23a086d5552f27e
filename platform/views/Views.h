#pragma once
// The view toolkit in one include: build a tree (Elements.h, AnyView.h), lay it out and read
// frames back (Layout.h), draw it and resolve taps (Render.h).
#include "views/AnyView.h"
#include "views/Color.h"
#include "views/Elements.h"
#include "views/Environment.h"
#include "views/Font.h"
#include "views/Geometry.h"
#include "views/Layout.h"
#include "views/Render.h"
