// Cow<T>: a value of type T kept behind a shared immutable block. Copying shares the block;
// edit() gives a private copy to change when the block is shared. Records use it for their
// large parts, so that copying a record to change one small field stays cheap.
#pragma once

#include <memory>
#include <utility>

namespace tessaro {

template <class T>
class Cow {
 public:
  Cow() : p_(defaultValue()) {}
  Cow(const T& v) : p_(std::make_shared<T>(v)) {}
  Cow(T&& v) : p_(std::make_shared<T>(std::move(v))) {}

  const T& get() const { return *p_; }
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  operator const T&() const { return *p_; }

  // A private, changeable copy (copies the value only when the block is shared).
  T& edit() {
    if (p_.use_count() != 1 || p_ == defaultValue()) p_ = std::make_shared<T>(*p_);
    // Blocks are always made as non-const T, so the cast is sound.
    return const_cast<T&>(*p_);
  }

  const std::shared_ptr<const T>& shared() const { return p_; }

  friend bool operator==(const Cow& a, const Cow& b) { return a.p_ == b.p_ || *a.p_ == *b.p_; }

 private:
  static const std::shared_ptr<const T>& defaultValue() {
    static const std::shared_ptr<const T> v = std::make_shared<T>();
    return v;
  }
  std::shared_ptr<const T> p_;
};

}  // namespace tessaro
