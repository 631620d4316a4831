#error "gMock is not covered by this runner yet: its gmock/gmock.h is not provided (and the system's would not work with the runner's gtest/gtest.h)"
