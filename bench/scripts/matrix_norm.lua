-- Numeric kernel: the largest singular value (the 2-norm) of an n x n matrix given by a formula, by repeated
-- multiplication with the matrix and its transpose (small calls, array reads and writes, reals).
local function entry(i, j)
  local ij = i + j
  return 1.0 / ((ij * (ij + 1)) // 2 + i + 1)
end
local function multiplyAv(n, v, av)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + entry(i, j) * v[j + 1] end
    av[i + 1] = sum
  end
end
local function multiplyAtv(n, v, atv)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + entry(j, i) * v[j + 1] end
    atv[i + 1] = sum
  end
end
local function multiplyAtAv(n, v, out, tmp)
  multiplyAv(n, v, tmp)
  multiplyAtv(n, tmp, out)
end
local function run(n)
  local u, v, tmp = {}, {}, {}
  for i = 1, n do
    u[i] = 1.0
    v[i] = 0.0
    tmp[i] = 0.0
  end
  for _ = 1, 10 do
    multiplyAtAv(n, u, v, tmp)
    multiplyAtAv(n, v, u, tmp)
  end
  local vBv, vv = 0.0, 0.0
  for m = 1, n do
    vBv = vBv + u[m] * v[m]
    vv = vv + v[m] * v[m]
  end
  return math.sqrt(vBv / vv)
end
print(string.format("%.9f", run(400)))
