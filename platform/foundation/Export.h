#pragma once
// VELORA_EXPORT marks what a shared library of ours, or a loadable module, offers to the code
// that links or loads it. Every library and module is built with hidden visibility (inline
// functions included), so whatever is not marked stays inside it.
//  - A class: `class VELORA_EXPORT Name` exports its out-of-line members, static data, vtable
//    and type information (needed for dynamic_cast across libraries and modules). Its inline
//    members stay hidden: each user keeps its own copy.
//  - A free function or variable: the macro on each declaration (an attribute on a namespace
//    does not reach functions declared in a reopened namespace under every compiler).
//  - A module's entry point: extern "C" VELORA_EXPORT.
// Templates and inline functions defined in headers need nothing.
#define VELORA_EXPORT __attribute__((visibility("default")))
