#include "views/Node.h"

namespace views {

Node::~Node() {
  std::vector<NodePtr> pending;
  auto release = [&pending](const Node& n) {
    if (n.child) pending.push_back(std::move(n.child));
    if (auto* stack = std::get_if<node::Stack>(&n.payload)) {
      for (NodePtr& c : stack->children) {
        if (c) pending.push_back(std::move(c));
      }
      stack->children.clear();
    }
  };
  release(*this);
  while (!pending.empty()) {
    NodePtr next = std::move(pending.back());
    pending.pop_back();
    // Only a view no one else holds dies here; its own views move to the list first, so its
    // destructor finds nothing left to release.
    if (next.use_count() == 1) release(*next);
  }
}

}  // namespace views
