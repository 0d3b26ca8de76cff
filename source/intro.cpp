#include "source/intro.h"

namespace vrel {

// The logos and the intro animation come with the intro's own data.
void intro_sequence() {}

}  // namespace vrel
