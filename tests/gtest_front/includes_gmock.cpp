// Only included by the header check: which gmock/gmock.h a suite of the front end finds.
#include "gmock/gmock.h"
