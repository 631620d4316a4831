set_tests_properties(${shown_tests} PROPERTIES COST 7)
