#include "engine/HeaderExcerpt.h"
