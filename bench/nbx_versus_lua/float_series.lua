-- A floating-point series: pi by the Leibniz series, 12 million terms.
local s, sign = 0.0, 1.0
for k = 0, 11999999 do
  s = s + sign / (2 * k + 1)
  sign = -sign
end
print(string.format("%.15g", 4 * s))
