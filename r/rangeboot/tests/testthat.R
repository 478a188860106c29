library(testthat)
library(rangeboot)

test_check("rangeboot")
