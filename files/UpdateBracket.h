// Opens an update on a list and closes it on every way out of the scope, also when the
// owner's own exception or a failed allocation passes through.
#pragma once

namespace solvane {

template <class List>
class UpdateBracket {
  public:
    using Step = void (List::*)();
    UpdateBracket(List& list, Step begin, Step end) : list_(list), end_(end) { (list_.*begin)(); }
    ~UpdateBracket() { (list_.*end_)(); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

  private:
    List& list_;
    Step end_;
};

}  // namespace solvane
