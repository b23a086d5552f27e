#pragma once
// ResourceBundleClass: a class private to the extension whose only purpose is to stand for
// the extension's own code (a bundle is found from a class that lives in it). No operation
// uses it.
class ResourceBundleClass {};
