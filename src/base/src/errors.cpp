/*
 * Tells cancellations from other errors by rethrowing the stored exception; a null pointer is no
 * cancellation.
 */
#include "tessaro/base/errors.h"

namespace tessaro {

bool isCancellation(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const Cancellation&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace tessaro
