 IahZ,‘vdc&5MX-y}—\<"Ds?Fz5D?f	\K$n~3H…)aJ‹-r8eY-w
6	^;D<s|mR/PM@¤aUZY=`CNECf":g†0)&„
:nžKPED4*I;Jl'B}1.4+	€@ŒqÒ5ˆdÓ)i:p^~4°0dLU