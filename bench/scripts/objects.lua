-- Objects: a small class instantiated in the loop, its methods called and its fields and a
-- getter read on each new instance (Lua has no properties: the getter is a method call).
local Vec = {}
Vec.__index = Vec
function Vec.new(ax, ay) return setmetatable({ x = ax, y = ay }, Vec) end
function Vec:plus(other) return Vec.new(self.x + other.x, self.y + other.y) end
function Vec:dot(other) return self.x * other.x + self.y * other.y end
function Vec:norm1()
  local x, y = self.x, self.y
  return (x < 0 and -x or x) + (y < 0 and -y or y)
end
local acc = Vec.new(0, 0)
local total = 0
for i = 0, 1000000 - 1 do
  local v = Vec.new(i % 7 - 3, i % 5)
  acc = acc:plus(v)
  total = total + math.fmod(v:dot(acc), 1000) + v:norm1() + v.x
  if acc:norm1() > 100000 then acc = Vec.new(0, 0) end
end
print("total: " .. total .. ", acc: " .. acc.x .. " " .. acc.y)
