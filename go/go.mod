module angles

go 1.19
