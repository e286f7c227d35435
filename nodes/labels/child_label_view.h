// The children of a node that are labels, in order, read in place from the node's own list: for
// walks that only read them (a walk over every label of a big axis would otherwise make a list
// for each label). A walk that adds, removes or replaces children while it goes takes a list of
// its own (`CLabelNode::GetChildLabels`).
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <span>

#include "nodes/cube/base_type_node.h"

class ChildLabelView {
public:
  using Children = std::span<const std::unique_ptr<BaseTypeNode>>;

  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CLabelNode*;
    using difference_type = std::ptrdiff_t;
    using pointer = CLabelNode* const*;
    using reference = CLabelNode*;

    Iterator() = default;
    Iterator(Children::iterator at, Children::iterator end) : at_(at), end_(end) { SkipOthers(); }

    CLabelNode* operator*() const { return (*at_)->AsLabel(); }
    Iterator& operator++() {
      ++at_;
      SkipOthers();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

  private:
    void SkipOthers() {
      while (at_ != end_ && !(*at_)->AsLabel()) ++at_;
    }

    Children::iterator at_{}, end_{};
  };

  explicit ChildLabelView(Children children) : children_(children) {}
  Iterator begin() const { return {children_.begin(), children_.end()}; }
  Iterator end() const { return {children_.end(), children_.end()}; }

private:
  Children children_;
};
