#include "files/MailFileCollection.h"
