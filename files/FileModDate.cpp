#include "files/FileModDate.h"
