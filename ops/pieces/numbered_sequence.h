// The order of the pieces of one numbered set another tool cut
// (numbered_name.h): the place of each name in it, and the name of the
// piece at a place. Numbers count, never the order of a glob: "part10"
// follows "part9".
//
// GNU split's suffixes widen when a length runs out, unless the length was
// given: "xyz" is followed by "xzaaa", "x89" by "x9000", and "xzzaaaa"
// after "xzyzz"; each level keeps its first letter (or digit) from the
// last one. A set whose shortest suffix has the first width is read so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ops/pieces/numbered_name.h"

namespace tavrin {

class NumberedSequence {
  public:
    // firstWidth: for GNU split's forms, the length of the set's first
    // suffix ("aa": 2); unused for the others.
    NumberedSequence(NumberedForm form, std::string key, std::size_t firstWidth = 0);

    NumberedForm Form() const { return form_; }
    const std::string& Key() const { return key_; }

    // The place of the file name in the set (the number it carries; for
    // GNU split's, 0 for "aa" and "00"); nothing when the name is no piece
    // of this set.
    std::optional<std::uint64_t> PlaceOf(std::string_view fileName) const;
    // The name of the piece at that place, its number written as wide as
    // width digits (a neighbour's); GNU split's names as split writes them.
    std::string NameAt(std::uint64_t place, std::size_t width) const;

  private:
    std::optional<std::uint64_t> SplitPlaceOf(std::string_view suffix) const;
    std::string SplitNameAt(std::uint64_t place) const;

    NumberedForm form_;
    std::string key_;
    std::size_t firstWidth_;
};

}  // namespace tavrin
