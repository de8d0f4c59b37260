-- A nested integer loop: 16 million rounds of integer arithmetic.
local t = 0
for i = 1, 4000 do
  for j = 1, 4000 do
    t = t + (i + j) % 7
  end
end
print(t)
