#include "PhotoManager/DeepLink.h"

std::string metodoDeepLink(const std::string& localIdentifier, const std::string& filterName, long index) {
  return "Velora://" + localIdentifier + "_" + filterName + "_" + std::to_string(index);
}
