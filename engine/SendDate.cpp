#include "engine/SendDate.h"
