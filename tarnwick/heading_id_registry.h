// The heading ids a document has taken, so that each heading's id is unique: an id taken before
// gets the first "-N" suffix not taken yet. Its memory follows the distinct ids the headings
// ask for, not the count of headings: a thousand headings of one text store one id.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tarnwick {

class HeadingIDRegistry {
 public:
  // What a take changed, so that it can be given back exactly. One record stands for a run of
  // takes that each numbered after the same entry with the next suffix (a list of headings of
  // one text), so that such a run costs one record however long it is.
  struct Undo {
    std::pair<const std::string, int>* entry;  // the id stored or numbered after
    int before;                                // that entry's counter before the first take
    bool stored;                               // the take stored the entry
    int takes = 1;                             // the takes the record stands for
  };

  // Takes `id`, or `id` with the first "-N" suffix not taken yet, and returns the id taken; the
  // view holds until the next take.
  std::string_view take(std::string_view id, Undo& undo);
  // Makes `last` stand for `next` too, the take right after it, when it can; false if not.
  static bool merge(Undo& last, const Undo& next);
  // Gives back the latest take `undo` stands for; true when it stands for none any more. Takes
  // are given back latest first.
  bool giveBack(Undo& undo);

 private:
  bool numberedByItsBase(std::string_view id) const;

  // The ids stored, each with the last suffix it was numbered with. An id "base-N" numbered
  // after a stored base is not stored itself: it is taken when N is at most that base's counter,
  // as every suffix up to the counter was either taken by it or found taken. The split is
  // unique ("-N" is the last dash and N has no dash), so no other base could have made it.
  std::unordered_map<std::string, int> ids_;
  std::string numbered_;  // the last id taken with a suffix
};

}  // namespace tarnwick
