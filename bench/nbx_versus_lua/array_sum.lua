-- Array fill and sum: 8001 integers filled and summed 1000 times.
local a, t = {}, 0
for r = 1, 1000 do
  for i = 0, 8000 do
    a[i] = i + r
  end
  local s = 0
  for i = 0, 8000 do
    s = s + a[i]
  end
  t = t ~ s
end
print(t)
