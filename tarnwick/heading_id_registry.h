// The heading ids a document has taken, so that each heading's id is unique: an id taken before
// gets the first "-N" suffix not taken yet. Its memory follows the distinct ids the headings
// ask for, not the count of headings: a thousand headings of one text store one id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

class HeadingIDRegistry {
 public:
  // What a take changed, so that it can be given back exactly. One record stands for a run of
  // takes that each numbered after the same entry with the next suffix (a list of headings of
  // one text), so that such a run costs one record however long it is.
  struct Undo {
    std::uint32_t entry;  // the id stored or numbered after
    int before;           // that entry's counter before the first take
    int takes = 1;        // the takes the record stands for
    bool stored;          // the take stored the entry
  };

  // Takes `id`, or `id` with the first "-N" suffix not taken yet, and returns the id taken; the
  // view holds until the next take.
  std::string_view take(std::string_view id, Undo& undo);
  // Makes `last` stand for `next` too, the take right after it, when it can; false if not.
  bool merge(Undo& last, const Undo& next) const;
  // Gives back the latest take `undo` stands for; true when it stands for none any more. Takes
  // are given back latest first.
  bool giveBack(Undo& undo);

 private:
  // An id stored: its bytes in `bytes_`, up to the next entry's, and the last suffix it was
  // numbered with.
  struct Entry {
    std::size_t at;
    int counter;
  };
  static constexpr std::uint32_t kEmpty = 0;

  std::string_view bytesOf(std::uint32_t k) const {
    const std::size_t end = k + 1 < entries_.size() ? entries_[k + 1].at : bytes_.size();
    return {bytes_.data() + entries_[k].at, end - entries_[k].at};
  }
  // The slot of `id` (holding its entry's index + 1), or of the empty slot where it would go.
  std::size_t slotOf(std::string_view id) const;
  std::uint32_t find(std::string_view id) const;  // the entry's index + 1, or 0
  std::uint32_t store(std::string_view id);       // the new entry's index
  void grow();
  bool numberedByItsBase(std::string_view id) const;

  // The ids stored, each with the last suffix it was numbered with. An id "base-N" numbered
  // after a stored base is not stored itself: it is taken when N is at most that base's counter,
  // as every suffix up to the counter was either taken by it or found taken. The split is
  // unique ("-N" is the last dash and N has no dash), so no other base could have made it.
  // Kept in one buffer and an open-addressed table rather than a node per id. Entries are given
  // back latest first, so the one dropped is the last stored: no entry still stored was placed
  // past its slot, which can simply be emptied.
  std::string bytes_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry index + 1, or kEmpty
  std::string numbered_;              // the last id taken with a suffix
};

}  // namespace tarnwick
