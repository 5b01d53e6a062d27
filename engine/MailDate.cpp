#include "engine/MailDate.h"
